/*
 * Tests the translation of a stored hotkey value into an X11 keysym, modifier flags and a
 * printable key sequence, and the registration of that hotkey as a global key grab. The
 * translation runs on any platform. Registration is tested in two cases chosen by the Qt platform
 * name, which never both run. Without X11 every registration must fail. Under xcb the key is
 * grabbed and, when the xdotool program can be found, pressed for real.
 */
#include "ui/frame/GlobalHotkey.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <X11/keysym.h>

using quil::GlobalHotkey;
using quil::TranslateHotkey;

class GlobalHotkeyTest : public QObject {
    Q_OBJECT
private slots:
    void translatesStoredValue_data();
    void translatesStoredValue();
    void registersNothingWithoutX11();
    void grabsTheKeyOnX11();
};

void GlobalHotkeyTest::translatesStoredValue_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<uint>("keysym");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("control");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<QString>("shown");

    // Each row pairs a stored value with the keysym, modifier flags and PortableText string it
    // must give. A keysym of 0 means no key, and the sequence is then empty too.
    QTest::newRow("default Ctrl+keypad plus")
        << 0x26B << uint(XK_KP_Add) << false << true << false << "Ctrl+Num++";
    QTest::newRow("Shift+A") << 0x141 << uint(XK_a) << true << false << false << "Shift+A";
    QTest::newRow("Alt+Z") << 0x45A << uint(XK_z) << false << false << true << "Alt+Z";
    QTest::newRow("all modifiers F1")
        << 0x770 << uint(XK_F1) << true << true << true << "Ctrl+Alt+Shift+F1";
    QTest::newRow("F24 alone") << 0x87 << uint(XK_F24) << false << false << false << "F24";
    QTest::newRow("Ctrl+5") << 0x235 << uint(XK_5) << false << true << false << "Ctrl+5";
    QTest::newRow("keypad 0") << 0x260 << uint(XK_KP_0) << false << true << false << "Ctrl+Num+0";
    QTest::newRow("keypad divide")
        << 0x46F << uint(XK_KP_Divide) << false << false << true << "Alt+Num+/";
    QTest::newRow("extended flag dropped")
        << 0xA26 << uint(XK_Up) << false << true << false << "Ctrl+Up";
    QTest::newRow("extended Delete")
        << 0xB2E << uint(XK_Delete) << true << true << false << "Ctrl+Shift+Del";
    QTest::newRow("page down") << 0x222 << uint(XK_Next) << false << true << false << "Ctrl+PgDown";
    QTest::newRow("Enter") << 0x20D << uint(XK_Return) << false << true << false << "Ctrl+Return";
    QTest::newRow("Space") << 0x420 << uint(XK_space) << false << false << true << "Alt+Space";
    // Values with no known key, punctuation included, give keysym 0 and empty text, yet the
    // control flag is still expected to be set as the row shows.
    QTest::newRow("unknown key") << 0x207 << 0u << false << true << false << "";
    QTest::newRow("punctuation has no key") << 0x2BA << 0u << false << true << false << "";
    QTest::newRow("nothing") << 0 << 0u << false << false << false << "";
}

void GlobalHotkeyTest::translatesStoredValue() {
    QFETCH(int, value);
    QFETCH(uint, keysym);
    QFETCH(bool, shift);
    QFETCH(bool, control);
    QFETCH(bool, alt);
    QFETCH(QString, shown);

    const quil::HotkeyBinding binding = TranslateHotkey(value);
    QCOMPARE(uint(binding.keysym), keysym);
    // IsValid must agree with a non-zero keysym in every row.
    QCOMPARE(binding.IsValid(), keysym != 0);
    QCOMPARE(binding.shift, shift);
    QCOMPARE(binding.control, control);
    QCOMPARE(binding.alt, alt);
    QCOMPARE(binding.sequence.toString(QKeySequence::PortableText), shown);
}

void GlobalHotkeyTest::registersNothingWithoutX11() {
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        QSKIP("runs without an X11 session");
    GlobalHotkey hotkey;
    // Without X11 registration fails and leaves nothing registered. Unregister with nothing
    // registered must keep it that way.
    QVERIFY(!hotkey.Register(0x26B));
    QVERIFY(!hotkey.IsRegistered());
    hotkey.Unregister();
    QVERIFY(!hotkey.IsRegistered());
}

// Runs only in an X11 session (QT_QPA_PLATFORM=xcb, e.g. under xvfb-run); presses the key with
// xdotool where it is installed.
void GlobalHotkeyTest::grabsTheKeyOnX11() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X11 session");
    GlobalHotkey hotkey;
    // The spy is attached before Register so that no press is missed.
    QSignalSpy pressed(&hotkey, &GlobalHotkey::pressed);
    QVERIFY(hotkey.Register(0x26B));
    QVERIFY(hotkey.IsRegistered());

    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (!xdotool.isEmpty()) {
        QCOMPARE(QProcess::execute(xdotool, {"key", "ctrl+KP_Add"}), 0);
        // The key press travels through the X server and back, so the count is polled and not read
        // once.
        QTRY_COMPARE(pressed.count(), 1);
        // Num Lock on does not hide the hotkey.
        QCOMPARE(QProcess::execute(xdotool, {"key", "Num_Lock", "ctrl+KP_Add", "Num_Lock"}), 0);
        QTRY_COMPARE(pressed.count(), 2);
        QCOMPARE(QProcess::execute(xdotool, {"key", "KP_Add"}), 0); // without Ctrl: not ours
        // A missing signal can only be shown by waiting: 200 ms must pass with no new emission.
        QTest::qWait(200);
        QCOMPARE(pressed.count(), 2);
    }

    // Registering a value with no key fails and also drops the earlier grab, so the same press no
    // longer reaches the spy.
    QVERIFY(!hotkey.Register(0x207)); // no such key: the old grab is gone as well
    QVERIFY(!hotkey.IsRegistered());
    if (!xdotool.isEmpty()) {
        QCOMPARE(QProcess::execute(xdotool, {"key", "ctrl+KP_Add"}), 0);
        QTest::qWait(200);
        QCOMPARE(pressed.count(), 2);
    }
}

QTEST_MAIN(GlobalHotkeyTest)
#include "tst_GlobalHotkey.moc"
