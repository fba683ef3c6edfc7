#pragma once

#include <QAbstractNativeEventFilter>
#include <QKeySequence>
#include <QObject>

#include <cstdint>

namespace quil {

// A stored hotkey value turned into the X key it names. The value keeps the hotkey field's
// encoding: low byte = virtual-key code, high byte = flags 1 Shift, 2 Ctrl, 4 Alt and
// 8 extended key (which says nothing about the key and is dropped).
struct HotkeyBinding {
    std::uint32_t keysym = 0; // X keysym; 0 when the key has none
    bool shift = false;
    bool control = false;
    bool alt = false;
    QKeySequence sequence; // for showing the hotkey; empty when the key has no keysym

    bool IsValid() const { return keysym != 0; }
};

HotkeyBinding TranslateHotkey(int value);
// The stored value of a key with its modifiers, in the same encoding; 0 when the key has no
// virtual-key code. The keypad's symbols take the keypad's codes, as the main row has none.
int HotkeyValue(QKeyCombination combination);

// The system-wide hotkey for a new defect: a key grab on the X root window. Where the session
// is not X11 (Wayland, offscreen) there is no such grab and registering does nothing.
class GlobalHotkey : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit GlobalHotkey(QObject* parent = nullptr);
    ~GlobalHotkey() override;

    // Replaces the current grab with the given hotkey value; false when nothing is grabbed.
    bool Register(int value);
    void Unregister();
    bool IsRegistered() const { return keycode_ != 0; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void pressed();

private:
    std::uint8_t keycode_ = 0;
    std::uint16_t modifiers_ = 0;
    std::uint16_t numLock_ = 0; // the modifier bit of Num Lock, ignored like Caps Lock
    bool filterInstalled_ = false;
};

} // namespace quil
