#include "HelpWindow.h"

#include <QPointer>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace quil {

CHelpWindow::CHelpWindow(QWidget* parent) : QDialog(parent), browser_(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QStringLiteral("Quillon Help"));
    setWindowFlag(Qt::Window);
    browser_->setObjectName(QStringLiteral("guide"));
    browser_->setOpenExternalLinks(true);
    browser_->setSource(QUrl(QStringLiteral("qrc:/help/USER-GUIDE.md")),
                        QTextDocument::MarkdownResource);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(760, 640);
}

void CHelpWindow::ShowSection(const QString& heading) {
    QTextDocument* document = browser_->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0 && block.text() == heading) {
            // Scrolled to the end first, so that the heading ends up at the top.
            browser_->moveCursor(QTextCursor::End);
            browser_->setTextCursor(QTextCursor(block));
            browser_->ensureCursorVisible();
            return;
        }
    }
    browser_->moveCursor(QTextCursor::Start);
}

void ShowUserGuide(QWidget* parent, const QString& section) {
    static QPointer<CHelpWindow> window;
    if (!window)
        window = new CHelpWindow(parent);
    window->show();
    window->raise();
    window->activateWindow();
    window->ShowSection(section);
}

} // namespace quil
