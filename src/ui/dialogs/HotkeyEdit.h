#pragma once

#include <QLineEdit>

namespace quil {

// The hotkey control: the next key pressed with its modifiers becomes the value (low byte the
// virtual-key code, high byte the modifier flags). Backspace or Delete alone clears it; Tab,
// Return and Escape alone move on, confirm and cancel, as in every other field.
class HotkeyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit HotkeyEdit(QWidget* parent = nullptr);

    void SetValue(int value);
    int Value() const { return value_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int value_ = 0;
};

} // namespace quil
