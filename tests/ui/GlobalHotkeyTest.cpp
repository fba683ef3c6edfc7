/*
 * Checks how TranslateHotkey turns a stored hotkey value into an X11 keysym, three modifier flags
 * and a portable key sequence, and how GlobalHotkey registers such a value. A table of stored
 * values drives a parameterised test, and a keysym of 0 means the value has no key and its text is
 * empty. The other tests split on whether Qt runs on the xcb platform. Without it, registering
 * fails; with it, the key is grabbed, and where xdotool is found it sends real presses that a
 * QSignalSpy on pressed counts.
 */
#include "ui/frame/GlobalHotkey.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace quil {
namespace {

// The name becomes the test's name through CaseName, and shown is the sequence in PortableText
// form.
struct HotkeyCase {
    std::string name;
    int value;
    unsigned keysym;
    bool shift;
    bool control;
    bool alt;
    const char* shown;
};

class TranslateHotkeyTest : public ::testing::TestWithParam<HotkeyCase> {};

TEST_P(TranslateHotkeyTest, TranslatesStoredValue) {
    const HotkeyCase& c = GetParam();
    const HotkeyBinding binding = TranslateHotkey(c.value);
    EXPECT_EQ(unsigned(binding.keysym), c.keysym);
    // A binding is valid exactly when it has a keysym.
    EXPECT_EQ(binding.IsValid(), c.keysym != 0);
    EXPECT_EQ(binding.shift, c.shift);
    EXPECT_EQ(binding.control, c.control);
    EXPECT_EQ(binding.alt, c.alt);
    EXPECT_EQ(binding.sequence.toString(QKeySequence::PortableText), QString::fromLatin1(c.shown));
}

// UnknownKey and PunctuationHasNoKey keep their Ctrl flag but give keysym 0 and empty text, while
// ExtendedFlagDropped still comes out as Ctrl+Up.
INSTANTIATE_TEST_SUITE_P(
    StoredValues, TranslateHotkeyTest,
    ::testing::Values(
        HotkeyCase{"DefaultCtrlKeypadPlus", 0x26B, XK_KP_Add, false, true, false, "Ctrl+Num++"},
        HotkeyCase{"ShiftA", 0x141, XK_a, true, false, false, "Shift+A"},
        HotkeyCase{"AltZ", 0x45A, XK_z, false, false, true, "Alt+Z"},
        HotkeyCase{"AllModifiersF1", 0x770, XK_F1, true, true, true, "Ctrl+Alt+Shift+F1"},
        HotkeyCase{"F24Alone", 0x87, XK_F24, false, false, false, "F24"},
        HotkeyCase{"Ctrl5", 0x235, XK_5, false, true, false, "Ctrl+5"},
        HotkeyCase{"Keypad0", 0x260, XK_KP_0, false, true, false, "Ctrl+Num+0"},
        HotkeyCase{"KeypadDivide", 0x46F, XK_KP_Divide, false, false, true, "Alt+Num+/"},
        HotkeyCase{"ExtendedFlagDropped", 0xA26, XK_Up, false, true, false, "Ctrl+Up"},
        HotkeyCase{"ExtendedDelete", 0xB2E, XK_Delete, true, true, false, "Ctrl+Shift+Del"},
        HotkeyCase{"PageDown", 0x222, XK_Next, false, true, false, "Ctrl+PgDown"},
        HotkeyCase{"Enter", 0x20D, XK_Return, false, true, false, "Ctrl+Return"},
        HotkeyCase{"Space", 0x420, XK_space, false, false, true, "Alt+Space"},
        HotkeyCase{"UnknownKey", 0x207, 0, false, true, false, ""},
        HotkeyCase{"PunctuationHasNoKey", 0x2BA, 0, false, true, false, ""},
        HotkeyCase{"Nothing", 0, 0, false, false, false, ""}),
    test::CaseName{});

bool OnX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

TEST(GlobalHotkeyTest, RegistersNothingWithoutX11) {
    if (OnX11())
        GTEST_SKIP() << "runs without an X11 session";
    GlobalHotkey hotkey;
    EXPECT_FALSE(hotkey.Register(0x26B));
    EXPECT_FALSE(hotkey.IsRegistered());
    // Unregistering when nothing is registered leaves the state unchanged.
    hotkey.Unregister();
    EXPECT_FALSE(hotkey.IsRegistered());
}

// Runs only in an X11 session (QT_QPA_PLATFORM=xcb, e.g. under xvfb-run); presses the key with
// xdotool where it is installed.
TEST(GlobalHotkeyTest, GrabsTheKeyOnX11) {
    if (!OnX11())
        GTEST_SKIP() << "needs an X11 session";
    GlobalHotkey hotkey;
    QSignalSpy pressed(&hotkey, &GlobalHotkey::pressed);
    ASSERT_TRUE(hotkey.Register(0x26B));
    EXPECT_TRUE(hotkey.IsRegistered());

    // Without xdotool only the registration is checked, not the delivery of presses.
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (!xdotool.isEmpty()) {
        ASSERT_EQ(QProcess::execute(xdotool, {"key", "ctrl+KP_Add"}), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pressed.count() == 1; })) << pressed.count();
        // Num Lock on does not hide the hotkey.
        ASSERT_EQ(QProcess::execute(xdotool, {"key", "Num_Lock", "ctrl+KP_Add", "Num_Lock"}), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pressed.count() == 2; })) << pressed.count();
        ASSERT_EQ(QProcess::execute(xdotool, {"key", "KP_Add"}), 0); // without Ctrl: not ours
        // The absence of a signal cannot be waited for, so a fixed pause gives a stray press time
        // to arrive.
        QTest::qWait(200);
        EXPECT_EQ(pressed.count(), 2);
    }

    // The failed registration of a value with no key also drops the earlier grab, which the
    // unanswered Ctrl+keypad-plus below confirms.
    EXPECT_FALSE(hotkey.Register(0x207)); // no such key: the old grab is gone as well
    EXPECT_FALSE(hotkey.IsRegistered());
    if (!xdotool.isEmpty()) {
        ASSERT_EQ(QProcess::execute(xdotool, {"key", "ctrl+KP_Add"}), 0);
        QTest::qWait(200);
        EXPECT_EQ(pressed.count(), 2);
    }
}

} // namespace
} // namespace quil
