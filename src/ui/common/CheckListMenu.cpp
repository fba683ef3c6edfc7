/*
 * Keeps the menu open while checkable items are toggled: a left-button release or a plain Space,
 * Return or Enter on a checkable, enabled item triggers it directly, and everything else falls
 * through to QMenu.
 */
#include "CheckListMenu.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace quil {

CheckListMenu::CheckListMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {}

bool CheckListMenu::Tick(QAction* action) {
    if (!action || !action->isCheckable() || !action->isEnabled())
        return false;
    // QAction::trigger flips the check mark and tells the owner, without closing the menu.
    action->trigger();
    return true;
}

void CheckListMenu::mouseReleaseEvent(QMouseEvent* event) {
    // Accepting and returning here keeps QMenu from handling the release itself, which would close
    // the menu.
    if (event->button() == Qt::LeftButton && Tick(actionAt(event->position().toPoint()))) {
        event->accept();
        return;
    }
    QMenu::mouseReleaseEvent(event);
}

void CheckListMenu::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool tickKey = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    if (tickKey && event->modifiers() == Qt::NoModifier && Tick(activeAction())) {
        event->accept();
        return;
    }
    QMenu::keyPressEvent(event);
}

} // namespace quil
