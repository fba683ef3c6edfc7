#include "OptionsSheet.h"

#include "GlobalOptionsPage.h"
#include "HelpKey.h"
#include "MailOptionsPage.h"
#include "OtherOptionsPage.h"
#include "base/MessageIds.h"
#include "base/Messages.h"

#include <QDialogButtonBox>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quil {

COptionsSheet::COptionsSheet(const OptionsValues& values, UserPrompt& prompt, QWidget* parent)
    : QDialog(parent), values_(values) {
    setWindowTitle(MessageText(msg::OptionsCaption));
    AddHelpKey(*this, QStringLiteral("Options"));
    pages_ = new QTabWidget;
    pages_->setObjectName(QStringLiteral("pages"));
    mail_ = new CMailOptionsPage(prompt);
    other_ = new COtherOptionsPage(prompt);
    global_ = new CGlobalOptionsPage(prompt);
    pages_->addTab(mail_, QStringLiteral("Mail"));
    pages_->addTab(other_, QStringLiteral("&Other"));
    // The global page holds more than a small screen's height: there it scrolls rather than
    // squeezing its explanations into each other.
    auto* globalTab = new QScrollArea;
    globalTab->setObjectName(QStringLiteral("globalScroll"));
    globalTab->setFrameShape(QFrame::NoFrame);
    globalTab->setWidgetResizable(true);
    globalTab->setWidget(global_);
    globalTab_ = globalTab;
    pages_->addTab(globalTab_, QStringLiteral("&Global"));
    mail_->Fill(values_);
    other_->Fill(values_);
    global_->Fill(values_);
    connect(pages_, &QTabWidget::currentChanged, this, &COptionsSheet::PageChanged);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &COptionsSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &COptionsSheet::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addWidget(buttons);
    // Room for the mail template and the attachment folder on the global page, within a screen
    // 700 pixels high.
    resize(680, 620);
}

void COptionsSheet::PageChanged(int index) {
    // Leaving a page with checked fields takes them: a refused one keeps the page open.
    QWidget* left = pages_->widget(shownPage_);
    const bool refused = index != shownPage_ && ((left == globalTab_ && !global_->Take(values_)) ||
                                                 (left == other_ && !other_->Take(values_)));
    if (refused) {
        const QSignalBlocker blocker(pages_);
        pages_->setCurrentIndex(shownPage_);
        return;
    }
    shownPage_ = index;
}

void COptionsSheet::accept() {
    OptionsValues taken = values_;
    const auto show = [this](QWidget* page) {
        return [this, page] {
            const QSignalBlocker blocker(pages_);
            pages_->setCurrentWidget(page);
            shownPage_ = pages_->currentIndex();
        };
    };
    if (!mail_->Take(taken, show(mail_)) || !other_->Take(taken, show(other_)) ||
        !global_->Take(taken, show(globalTab_)))
        return;
    values_ = taken;
    QDialog::accept();
}

} // namespace quil
