/*
 * Installs an event filter, parented to and so destroyed with the field it watches, that turns on
 * Tab focus changes and catches Ctrl+Tab to insert a tab character unless the field is read-only.
 */
#include "TabLeavesField.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace quil {
namespace {

bool IsCtrlTab(const QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier;
}

} // namespace

void TabLeavesField::Install(QTextEdit& field) {
    field.setTabChangesFocus(true);
    field.installEventFilter(new TabLeavesField(&field));
}

void TabLeavesField::Install(QPlainTextEdit& field) {
    field.setTabChangesFocus(true);
    field.installEventFilter(new TabLeavesField(&field));
}

bool TabLeavesField::eventFilter(QObject* watched, QEvent* event) {
    // Every other event reaches the field as usual.
    if (!IsCtrlTab(event))
        return QObject::eventFilter(watched, event);
    // The field takes the key before a page or window could switch on it.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (auto* text = qobject_cast<QTextEdit*>(watched); text && !text->isReadOnly())
        text->insertPlainText(QStringLiteral("\t"));
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(watched); plain && !plain->isReadOnly())
        plain->insertPlainText(QStringLiteral("\t"));
    // Returned true even when the field is read-only, so Ctrl+Tab is swallowed rather than passed
    // on.
    return true;
}

} // namespace quil
