#include "HotkeyEdit.h"

#include "ui/frame/GlobalHotkey.h"

#include <QKeyEvent>

namespace quil {

HotkeyEdit::HotkeyEdit(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    setPlaceholderText(QStringLiteral("None"));
}

void HotkeyEdit::SetValue(int value) {
    value_ = value;
    setText(TranslateHotkey(value).sequence.toString(QKeySequence::NativeText));
}

void HotkeyEdit::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier);
    const bool plain = (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier;
    // The keys that move on, confirm or cancel keep doing so when pressed alone.
    const int key = event->key();
    if (plain && (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape ||
                  key == Qt::Key_Return || key == Qt::Key_Enter)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (plain && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
        SetValue(0);
        return;
    }
    const int value = HotkeyValue(QKeyCombination(modifiers, Qt::Key(key)));
    if (value != 0)
        SetValue(value);
    event->accept(); // a key the control cannot keep does nothing else either
}

} // namespace quil
