/*
 * Translates between the stored hotkey encoding (virtual-key byte plus flag byte), X keysyms and
 * Qt key combinations, and grabs the hotkey system-wide on X11. FindKey and HotkeyValue rely on
 * offsets within contiguous runs (letters, digits, keypad digits, F1 to F24) and on kNamedKeys for
 * the other keys. Register translates the value and finds its keycode. It reads the Num Lock and
 * Alt bits from the server's modifier map and grabs the key on every root window under each lock
 * variant, then installs itself as a native event filter. nativeEventFilter matches key presses
 * with the lock bits masked out and emits pressed. Unregister reuses the stored keycode, modifiers
 * and Num Lock bit, so these must stay as they were at grab time.
 */
#include "GlobalHotkey.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/keysym.h>
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace quil {

namespace {

// One key in three encodings; keypad keys also get Qt::KeypadModifier in the shown sequence.
struct NamedKey {
    int virtualKey;
    std::uint32_t keysym;
    int qtKey;
    bool keypad;
};

// Keys that are not part of a run of letters, digits or function keys.
constexpr std::array kNamedKeys{
    NamedKey{0x09, XK_Tab, Qt::Key_Tab, false},
    NamedKey{0x0D, XK_Return, Qt::Key_Return, false},
    NamedKey{0x1B, XK_Escape, Qt::Key_Escape, false},
    NamedKey{0x20, XK_space, Qt::Key_Space, false},
    NamedKey{0x21, XK_Prior, Qt::Key_PageUp, false},
    NamedKey{0x22, XK_Next, Qt::Key_PageDown, false},
    NamedKey{0x23, XK_End, Qt::Key_End, false},
    NamedKey{0x24, XK_Home, Qt::Key_Home, false},
    NamedKey{0x25, XK_Left, Qt::Key_Left, false},
    NamedKey{0x26, XK_Up, Qt::Key_Up, false},
    NamedKey{0x27, XK_Right, Qt::Key_Right, false},
    NamedKey{0x28, XK_Down, Qt::Key_Down, false},
    NamedKey{0x2D, XK_Insert, Qt::Key_Insert, false},
    NamedKey{0x2E, XK_Delete, Qt::Key_Delete, false},
    NamedKey{0x6A, XK_KP_Multiply, Qt::Key_Asterisk, true},
    NamedKey{0x6B, XK_KP_Add, Qt::Key_Plus, true},
    NamedKey{0x6C, XK_KP_Separator, Qt::Key_Comma, true},
    NamedKey{0x6D, XK_KP_Subtract, Qt::Key_Minus, true},
    NamedKey{0x6E, XK_KP_Decimal, Qt::Key_Period, true},
    NamedKey{0x6F, XK_KP_Divide, Qt::Key_Slash, true},
};

// Letters map to lowercase keysyms by offset: 'C' (0x43) gives XK_a + 2, which is XK_c, and
// Qt::Key_C. An unknown code yields keysym 0, which makes the binding invalid.
NamedKey FindKey(int virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return {virtualKey, std::uint32_t(XK_a + (virtualKey - 'A')),
                Qt::Key_A + (virtualKey - 'A'), false};
    if (virtualKey >= '0' && virtualKey <= '9')
        return {virtualKey, std::uint32_t(XK_0 + (virtualKey - '0')),
                Qt::Key_0 + (virtualKey - '0'), false};
    if (virtualKey >= 0x60 && virtualKey <= 0x69) // numeric keypad 0 to 9
        return {virtualKey, std::uint32_t(XK_KP_0 + (virtualKey - 0x60)),
                Qt::Key_0 + (virtualKey - 0x60), true};
    if (virtualKey >= 0x70 && virtualKey <= 0x87) // F1 to F24
        return {virtualKey, std::uint32_t(XK_F1 + (virtualKey - 0x70)),
                Qt::Key_F1 + (virtualKey - 0x70), false};
    for (const NamedKey& key : kNamedKeys)
        if (key.virtualKey == virtualKey)
            return key;
    return {virtualKey, 0, 0, false};
}

} // namespace

// For example, 0x0341 gives low byte 0x41 ('A') and flags 3, so Shift and Ctrl with keysym XK_a,
// shown as Ctrl+Shift+A. Flag 8 and the bits above the two bytes are ignored.
HotkeyBinding TranslateHotkey(int value) {
    const NamedKey key = FindKey(value & 0xFF);
    const int flags = (value >> 8) & 0xFF;
    HotkeyBinding binding;
    binding.keysym = key.keysym;
    binding.shift = (flags & 1) != 0;
    binding.control = (flags & 2) != 0;
    binding.alt = (flags & 4) != 0;
    // An invalid binding keeps an empty sequence.
    if (binding.IsValid()) {
        Qt::KeyboardModifiers modifiers;
        if (binding.shift)
            modifiers |= Qt::ShiftModifier;
        if (binding.control)
            modifiers |= Qt::ControlModifier;
        if (binding.alt)
            modifiers |= Qt::AltModifier;
        if (key.keypad)
            modifiers |= Qt::KeypadModifier;
        binding.sequence = QKeySequence(QKeyCombination(modifiers, Qt::Key(key.qtKey)));
    }
    return binding;
}

// This is the reverse of TranslateHotkey. For example, Ctrl+Shift+F5 gives 0x70 + 4 = 0x74 and
// flags 3, so 0x374. The keypad shows only in the virtual-key code, never in the flags.
int HotkeyValue(QKeyCombination combination) {
    const int qtKey = int(combination.key());
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    int virtualKey = 0;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        virtualKey = 'A' + (qtKey - Qt::Key_A);
    else if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        virtualKey = (modifiers & Qt::KeypadModifier ? 0x60 : '0') + (qtKey - Qt::Key_0);
    else if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        virtualKey = 0x70 + (qtKey - Qt::Key_F1);
    else
        for (const NamedKey& key : kNamedKeys)
            if (key.qtKey == qtKey) {
                virtualKey = key.virtualKey;
                break;
            }
    // A combination with no known key gives 0 whatever its modifiers.
    if (virtualKey == 0)
        return 0;
    int flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= 1;
    if (modifiers & Qt::ControlModifier)
        flags |= 2;
    if (modifiers & Qt::AltModifier)
        flags |= 4;
    return flags << 8 | virtualKey;
}

#if QT_CONFIG(xcb)

namespace {

// xcb replies and errors are allocated with malloc, so they are released with free.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// Null outside an xcb session or before a QGuiApplication exists; Register then fails and
// Unregister skips the ungrab.
xcb_connection_t* X11Connection() {
    if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// All key codes that carry the keysym in any shift level.
std::vector<xcb_keycode_t> KeycodesOf(xcb_connection_t* connection, std::uint32_t keysym) {
    // The whole keycode range comes back in one flat reply, keysyms_per_keycode entries per code,
    // so code c, level l is at c * perCode + l. The break adds each keycode once. A failed request
    // gives an empty list.
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    Reply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        connection,
        xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<std::uint8_t>(count)),
        nullptr));
    std::vector<xcb_keycode_t> codes;
    if (!mapping)
        return codes;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perCode = mapping->keysyms_per_keycode;
    for (int code = 0; code < count; ++code)
        for (int level = 0; level < perCode; ++level)
            if (syms[code * perCode + level] == keysym) {
                codes.push_back(static_cast<xcb_keycode_t>(setup->min_keycode + code));
                break;
            }
    return codes;
}

// The modifier bit a lock or modifier key sets; the usual one when the server does not say.
std::uint16_t ModifierMaskOf(xcb_connection_t* connection, std::uint32_t keysym,
                             std::uint16_t usual) {
    const std::vector<xcb_keycode_t> codes = KeycodesOf(connection, keysym);
    // The map holds 8 modifiers with keycodes_per_modifier slots each; the first modifier holding
    // any of the keysym's codes gives bit 1 << modifier, so modifier 4 gives 0x10.
    Reply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!mapping || codes.empty())
        return usual;
    const xcb_keycode_t* modifierCodes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int i = 0; i < perModifier; ++i)
            for (xcb_keycode_t code : codes)
                if (modifierCodes[modifier * perModifier + i] == code)
                    return static_cast<std::uint16_t>(1U << modifier);
    return usual;
}

// One root per screen; grabs and ungrabs both cover all of them.
std::vector<xcb_window_t> RootWindows(xcb_connection_t* connection) {
    std::vector<xcb_window_t> roots;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem != 0;
         xcb_screen_next(&it))
        roots.push_back(it.data->root);
    return roots;
}

// The lock combinations under which the key still counts as the hotkey.
std::array<std::uint16_t, 4> LockVariants(std::uint16_t numLock) {
    // An X grab matches the modifier state exactly, so each combination of Num Lock and Caps Lock
    // needs its own grab.
    return {0, numLock, XCB_MOD_MASK_LOCK, static_cast<std::uint16_t>(numLock | XCB_MOD_MASK_LOCK)};
}

} // namespace

GlobalHotkey::GlobalHotkey(QObject* parent) : QObject(parent) {}

GlobalHotkey::~GlobalHotkey() {
    Unregister();
}

// Any earlier grab is released first, so a failed Register leaves nothing grabbed.
bool GlobalHotkey::Register(int value) {
    Unregister();
    xcb_connection_t* connection = X11Connection();
    const HotkeyBinding binding = TranslateHotkey(value);
    if (connection == nullptr || !binding.IsValid())
        return false;
    const std::vector<xcb_keycode_t> codes = KeycodesOf(connection, binding.keysym);
    if (codes.empty())
        return false;

    const std::uint16_t numLock = ModifierMaskOf(connection, XK_Num_Lock, XCB_MOD_MASK_2);
    std::uint16_t modifiers = 0;
    if (binding.shift)
        modifiers |= XCB_MOD_MASK_SHIFT;
    if (binding.control)
        modifiers |= XCB_MOD_MASK_CONTROL;
    // Alt's bit is taken from whichever modifier Alt_L is mapped to.
    if (binding.alt)
        modifiers |= ModifierMaskOf(connection, XK_Alt_L, XCB_MOD_MASK_1);

    // Only the first keycode carrying the keysym is grabbed.
    keycode_ = codes.front();
    modifiers_ = modifiers;
    numLock_ = numLock;
    // The plain combination must be ours; the lock variants are taken where they are free.
    for (xcb_window_t root : RootWindows(connection))
        for (std::uint16_t lock : LockVariants(numLock)) {
            // A checked grab plus xcb_request_check waits for the server's answer, so a grab
            // another client holds is known here.
            xcb_void_cookie_t cookie =
                xcb_grab_key_checked(connection, 1, root, modifiers | lock, keycode_,
                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            std::unique_ptr<xcb_generic_error_t, FreeReply> error(
                xcb_request_check(connection, cookie));
            // keycode_ is already set, so Unregister ungrabs whatever succeeded so far. A refused
            // lock variant is only skipped: the hotkey then does not fire under that lock.
            if (error && lock == 0) {
                Unregister();
                return false;
            }
        }

    // Unregister at the start removed the filter, so each successful Register installs it again.
    if (!filterInstalled_) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        filterInstalled_ = true;
    }
    return true;
}

// Clears keycode_ even when the connection is gone; a second call does nothing.
void GlobalHotkey::Unregister() {
    if (keycode_ != 0) {
        if (xcb_connection_t* connection = X11Connection()) {
            for (xcb_window_t root : RootWindows(connection))
                for (std::uint16_t lock : LockVariants(numLock_))
                    xcb_ungrab_key(connection, keycode_, root, modifiers_ | lock);
            // Ungrabs are unchecked requests; the flush sends them now.
            xcb_flush(connection);
        }
        keycode_ = 0;
    }
    // The destructor may run after the application object is gone.
    if (filterInstalled_ && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        filterInstalled_ = false;
    }
}

bool GlobalHotkey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (keycode_ == 0 || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Masking with 0x7F also accepts key presses sent by other clients, which X marks with the
    // high bit.
    if ((event->response_type & 0x7F) != XCB_KEY_PRESS)
        return false;
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    constexpr std::uint16_t kKeyboardModifiers = 0xFF; // not the mouse buttons
    // With Ctrl and Num Lock on (Num Lock bit 0x10), state 0x14 minus the lock bits leaves 0x04,
    // Control, which matches a Ctrl hotkey.
    const std::uint16_t ignored = numLock_ | XCB_MOD_MASK_LOCK;
    const std::uint16_t state = key->state & kKeyboardModifiers & ~ignored;
    if (key->detail != keycode_ || state != modifiers_)
        return false;
    // Returning true consumes the press.
    emit pressed();
    return true;
}

#else // no X11 support in this Qt: the hotkey is never available

// Without xcb nothing is grabbed: Register always fails and the filter never matches.
GlobalHotkey::GlobalHotkey(QObject* parent) : QObject(parent) {}
GlobalHotkey::~GlobalHotkey() = default;
bool GlobalHotkey::Register(int) {
    return false;
}
void GlobalHotkey::Unregister() {}
bool GlobalHotkey::nativeEventFilter(const QByteArray&, void*, qintptr*) {
    return false;
}

#endif

} // namespace quil
