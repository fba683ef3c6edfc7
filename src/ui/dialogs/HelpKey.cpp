/*
 * F1 in a window that is not modal brings up the one guide window ShowUserGuide keeps; in a modal
 * one it opens a new guide window owned by the dialog and deleted when closed.
 */
#include "HelpKey.h"

#include "HelpWindow.h"

#include <QShortcut>

namespace quil {

void AddHelpKey(QWidget& window, const QString& section) {
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), &window);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, &window, [&window, section] {
        if (!window.isModal()) {
            ShowUserGuide(&window, section);
            return;
        }
        auto* guide = new CHelpWindow(&window);
        guide->setAttribute(Qt::WA_DeleteOnClose);
        guide->show();
        guide->ShowSection(section);
    });
}

} // namespace quil
