/*
 * Builds the About box once, in the constructor. The application's window icon sits beside the
 * version text, an optional homepage link and two memory figures; when no window icon is set, the
 * style's information icon is used instead. showEvent fills the figures from FillAboutFigures on
 * each non-spontaneous show. The fixed-size layout gives the dialog the size its contents need.
 */
#include "AboutDialog.h"

#include "app/AboutFigures.h"
#include "app/ProgramVersion.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace quil {

CAboutDialog::CAboutDialog(const QString& homepage, QWidget* parent)
    : QDialog(parent), memoryInUse_(new QLabel(this)), memoryGrowth_(new QLabel(this)) {
    setWindowTitle(QStringLiteral("About Quillon"));

    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this);
    // The icon is drawn at the size the style uses for message box icons.
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    auto* iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("icon"));
    iconLabel->setPixmap(icon.pixmap(iconSize, iconSize));
    iconLabel->setAlignment(Qt::AlignTop);

    auto* version = new QLabel(ProgramVersionText(), this);
    version->setObjectName(QStringLiteral("versionText"));

    memoryInUse_->setObjectName(QStringLiteral("memoryInUse"));   // 1065
    memoryGrowth_->setObjectName(QStringLiteral("memoryGrowth")); // 1066
    memoryInUse_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    memoryGrowth_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* figures = new QGridLayout;
    figures->addWidget(new QLabel(QStringLiteral("Memory in use (KB):"), this), 0, 0);
    figures->addWidget(memoryInUse_, 0, 1);
    figures->addWidget(new QLabel(QStringLiteral("Growth since last shown (KB):"), this), 1, 0);
    figures->addWidget(memoryGrowth_, 1, 1);

    auto* text = new QVBoxLayout;
    text->addWidget(version);
    if (!homepage.isEmpty()) {
        // A setting of this workstation: shown as a link, its text never read as markup.
        auto* web = new QLabel(
            QStringLiteral("<a href=\"%1\">%2</a>")
                .arg(QString::fromUtf8(QUrl(homepage).toEncoded()), homepage.toHtmlEscaped()),
            this);
        web->setObjectName(QStringLiteral("webAddress"));
        web->setTextFormat(Qt::RichText);
        web->setOpenExternalLinks(true);
        text->addWidget(web);
    }
    text->addSpacing(8);
    text->addLayout(figures);
    auto* top = new QHBoxLayout;
    top->addWidget(iconLabel);
    top->addLayout(text, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // SetFixedSize holds the dialog at its size hint: the user cannot resize it, and it follows
    // its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CAboutDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each showing is one reading: the growth is measured from the previous one.
    if (!event->spontaneous()) {
        const AboutFigures figures = FillAboutFigures();
        memoryInUse_->setText(figures.inUse);
        memoryGrowth_->setText(figures.growth);
    }
}

} // namespace quil
