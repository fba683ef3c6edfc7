/*
 * Tests TrayIconController, which turns the frame's numbered tray states into calls on a
 * TrayIconSink and runs a timed blink between the normal and the attention picture. Most tests
 * hand the controller a RecordingSink, so every Add, Change and Remove becomes one text line in
 * log_ and a whole sequence can be compared at once. Blink steps are driven by hand through
 * BlinkStep; only blinkRunsOnItsTimer waits on the real timer. init builds a fresh controller and
 * sink before each test, and cleanup destroys them after it. One test builds a controller of its
 * own to check the QSystemTrayIcon it makes, and one checks the icon files in the resources.
 */
#include "ui/frame/TrayIconController.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include <memory>

using quil::ConnectionState;
using quil::TrayIconController;
using quil::TrayIconKind;
using quil::TrayIconSink;
namespace tray = quil::tray;

namespace {

// Writes every call into a list of short lines: "add A 'tip'", "change N", "remove".
class RecordingSink : public TrayIconSink {
public:
    // Keeps a reference, not a copy, so the list must outlive the sink; the fixture declares log_
    // before tray_, so log_ is destroyed after the controller that owns the sink.
    explicit RecordingSink(QStringList& log) : log_(log) {}
    void Add(TrayIconKind icon, const QString& tooltip) override {
        log_ << Line("add", icon, tooltip);
    }
    void Change(TrayIconKind icon, const QString& tooltip) override {
        log_ << Line("change", icon, tooltip);
    }
    void Remove() override { log_ << QStringLiteral("remove"); }
    // Reports the public area flag, so a test can act as if the desktop had no notification area.
    bool InNotificationArea() const override { return area; }

    bool area = true; // the desktop has a notification area

private:
    // Change(Attention, "off") gives "change A 'off'"; any kind other than Attention prints as N,
    // and an empty tooltip adds nothing, so "change A" shows that no text was passed.
    static QString Line(const char* operation, TrayIconKind icon, const QString& tooltip) {
        QString line =
            QLatin1String(operation) +
            (icon == TrayIconKind::Attention ? QStringLiteral(" A") : QStringLiteral(" N"));
        if (!tooltip.isEmpty())
            line += QStringLiteral(" '%1'").arg(tooltip);
        return line;
    }
    QStringList& log_;
};

// The lines a full blink sends after its start: the normal and the attention picture in turn,
// eleven times each.
QStringList FullBlink() {
    QStringList lines;
    // Each line is one BlinkStep, so a full blink is 22 steps, the count the tests expect back
    // from StepUntilSteady.
    for (int cycle = 0; cycle < 11; ++cycle)
        lines << QStringLiteral("change N") << QStringLiteral("change A");
    return lines;
}

// Drives the blink by hand until it stops; gives up after far more steps than a blink has.
int StepUntilSteady(TrayIconController& tray) {
    int steps = 0;
    // The cap of 100 stops a blink that never ends from hanging the test; the count then returned
    // no longer matches the expected 22.
    while (tray.IsBlinking() && steps < 100) {
        tray.BlinkStep();
        ++steps;
    }
    return steps;
}

// Must name exactly the files in :/icons, in name order, because everyIconLoads compares the
// sorted directory listing with this list; adding an icon file means adding it here.
const QStringList kIconNames{
    "about.svg",      "copy.svg",     "cut.svg",     "delete.svg", "first.svg",
    "help.svg",       "last.svg",     "mail.svg",    "new.svg",    "next.svg",
    "paste.svg",      "previous.svg", "quillon.svg", "save.svg",   "tray-attention.svg",
    "tray-normal.svg"};

// Returns true at the first pixel with a non-zero alpha; a fully transparent image is scanned to
// the end and gives false.
bool HasVisiblePixel(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

} // namespace

class TrayIconTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void sendsEachState_data();
    void sendsEachState();
    void hiddenIconOnlyRemembers_data();
    void hiddenIconOnlyRemembers();
    void switchingOffRemovesAndEndsBlinking();
    void showsTheConnectionState_data();
    void showsTheConnectionState();
    void holdsTheWindowOnlyInAnExistingNotificationArea_data();
    void holdsTheWindowOnlyInAnExistingNotificationArea();
    void blinkAlternatesAndEndsInSteadyAttention();
    void newEntriesWhileBlinkingRestartTheBlink();
    void steadyStateEndsBlinkingEvenInItsLastCycle();
    void blinkRunsOnItsTimer();
    void systemTrayIconShowsStateAndReportsClicks();
    void everyIconLoads();

private:
    // Shared with the sink through its reference; init clears it so each test starts from an empty
    // record.
    QStringList log_;
    // Does not own: points at the sink owned by tray_ and is valid only until cleanup resets
    // tray_.
    RecordingSink* sink_ = nullptr;
    std::unique_ptr<TrayIconController> tray_;
};

void TrayIconTest::init() {
    log_.clear();
    // The sink is built first so its raw pointer can be kept in sink_ before ownership moves into
    // the controller.
    auto sink = std::make_unique<RecordingSink>(log_);
    sink_ = sink.get();
    tray_ = std::make_unique<TrayIconController>(std::move(sink));
}

void TrayIconTest::cleanup() {
    // Destroys the controller and with it the sink, so sink_ must not be used again until init
    // sets it.
    tray_.reset();
}

namespace {

// The states go into the table as the numbers the frame sends; a number beyond the states is
// a case of its own.
void AddStateRow(const char* name, int stored, int state, const QString& tooltip, bool add,
                 const QString& sent, int next, bool blinking) {
    QTest::newRow(name) << stored << state << tooltip << add << sent << next << blinking;
}

} // namespace

// Each row stores a state while the icon is hidden, then sends one state directly; sent is the one
// expected sink line, empty for none, and next the state afterwards. Example: row "5 without blink
// ends" sends BlinkNormal, the sink gets the attention picture, and the state settles on Attention
// with no blink running.
void TrayIconTest::sendsEachState_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<bool>("add");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<int>("next");
    QTest::addColumn<bool>("blinking");

    using namespace tray;
    const QString longTip(70, QLatin1Char('x'));
    // Removed sends a remove whatever the add flag says.
    AddStateRow("0 removes", Normal, Removed, "", false, "remove", Removed, false);
    AddStateRow("0 removes even with add", Normal, Removed, "", true, "remove", Removed, false);
    AddStateRow("1 normal", Attention, Normal, "", false, "change N", Normal, false);
    // With Removed stored and add set, the icon is created with add instead of changed.
    AddStateRow("1 added", Removed, Normal, "", true, "add N", Normal, false);
    AddStateRow("2 attention", Normal, Attention, "off", false, "change A 'off'", Attention, false);
    AddStateRow("3 starts blinking", Normal, StartBlinking, "", false, "change A", BlinkAttention,
                true);
    // Sent directly, the two blink states each take one step and leave no blink running.
    AddStateRow("4 turns normal", Normal, BlinkAttention, "", false, "change N", BlinkNormal,
                false);
    AddStateRow("5 without blink ends", Normal, BlinkNormal, "", false, "change A", Attention,
                false);
    // Resend sends whichever picture was stored and keeps that state.
    AddStateRow("6 re-sends stored 2", Attention, Resend, "", false, "change A", Attention, false);
    AddStateRow("6 re-sends stored 1", Normal, Resend, "", false, "change N", Normal, false);
    // A 70-character tooltip reaches the sink cut to its first 63 characters.
    AddStateRow("tooltip cut to 63", Normal, Normal, longTip, false,
                "change N '" + longTip.left(63) + "'", Normal, false);
    // One past Resend lies outside the states: nothing is sent and the stored Normal stays.
    AddStateRow("unknown state sends nothing", Normal, Resend + 1, "", false, "", Normal, false);
}

void TrayIconTest::sendsEachState() {
    QFETCH(int, stored);
    QFETCH(int, state);
    QFETCH(QString, tooltip);
    QFETCH(bool, add);
    QFETCH(QString, sent);
    QFETCH(int, next);
    QFETCH(bool, blinking);

    tray_->SetTrayState(stored); // hidden: remembered only
    QVERIFY(log_.isEmpty());
    // SetTrayIcon reaches the sink even though ShowTrayIcon was never called, unlike the
    // SetTrayState just above.
    tray_->SetTrayIcon(state, tooltip, add);
    // An empty sent column means no line at all, not one empty line.
    QCOMPARE(log_, sent.isEmpty() ? QStringList() : QStringList{sent});
    QCOMPARE(tray_->State(), next);
    QCOMPARE(tray_->IsBlinking(), blinking);
}

// Each connection state has its own picture and fixed tooltip; only Connected gives the normal
// picture.
void TrayIconTest::showsTheConnectionState_data() {
    QTest::addColumn<ConnectionState>("reported");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<int>("next");

    QTest::newRow("connected") << ConnectionState::Connected << "change N 'Quillon'"
                               << int{tray::Normal};
    QTest::newRow("retrying") << ConnectionState::Retrying << "change A 'Quillon database offline'"
                              << int{tray::Attention};
    QTest::newRow("not connected")
        << ConnectionState::NotConnected << "change A 'Quillon: not connected to the database'"
        << int{tray::Attention};
}

// What the connection's state looks like in the tray; a steady picture ends the blinking of
// new entries.
void TrayIconTest::showsTheConnectionState() {
    QFETCH(ConnectionState, reported);
    QFETCH(QString, sent);
    QFETCH(int, next);

    // The blink is started and its first line cleared, so only the single line from ShowConnection
    // is compared.
    tray_->ShowTrayIcon(true);
    tray_->SetTrayState(tray::StartBlinking);
    log_.clear();
    tray_->ShowConnection(reported);
    QCOMPARE(log_, QStringList{sent});
    QCOMPARE(tray_->State(), next);
    QVERIFY(!tray_->IsBlinking());
}

// A state set while hidden is only stored; showing the icon adds it with the program's name as
// tooltip, and a stored StartBlinking comes up as BlinkAttention with the blink running.
void TrayIconTest::hiddenIconOnlyRemembers_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("added");
    QTest::addColumn<int>("shownState");
    QTest::addColumn<bool>("blinking");

    using namespace tray;
    QTest::newRow("nothing stored") << int{Removed} << "add N 'Quillon'" << int{Normal} << false;
    QTest::newRow("normal") << int{Normal} << "add N 'Quillon'" << int{Normal} << false;
    QTest::newRow("offline") << int{Attention} << "add A 'Quillon'" << int{Attention} << false;
    QTest::newRow("new entries") << int{StartBlinking} << "add A 'Quillon'" << int{BlinkAttention}
                                 << true;
}

void TrayIconTest::hiddenIconOnlyRemembers() {
    QFETCH(int, state);
    QFETCH(QString, added);
    QFETCH(int, shownState);
    QFETCH(bool, blinking);

    // The tooltip given here is dropped: the added line carries the program's name instead.
    tray_->SetTrayState(state, QStringLiteral("ignored while hidden"));
    QVERIFY(log_.isEmpty());
    QCOMPARE(tray_->State(), state);
    // Even a stored StartBlinking starts no blink while the icon is hidden.
    QVERIFY(!tray_->IsBlinking());

    tray_->ShowTrayIcon(true);
    QCOMPARE(log_, QStringList{added});
    QVERIFY(tray_->IsShown());
    QCOMPARE(tray_->State(), shownState);
    QCOMPARE(tray_->IsBlinking(), blinking);

    // Switching on again while shown re-sends as a change, not a second icon.
    log_.clear();
    tray_->ShowTrayIcon(true);
    QCOMPARE(log_.size(), 1);
    QVERIFY(log_.front().startsWith(QLatin1String("change ")));
}

void TrayIconTest::switchingOffRemovesAndEndsBlinking() {
    tray_->ShowTrayIcon(true);
    tray_->SetTrayState(tray::StartBlinking, QStringLiteral("new entries"));
    QVERIFY(tray_->IsBlinking());
    log_.clear();

    // Switching off also drops the stored state to Removed, so switching on again starts from
    // Normal, not from the blink.
    tray_->ShowTrayIcon(false);
    QCOMPARE(log_, QStringList{"remove"});
    QVERIFY(!tray_->IsShown());
    QVERIFY(!tray_->IsBlinking());
    QCOMPARE(tray_->State(), tray::Removed);

    tray_->BlinkStep(); // a late timer tick must not bring the icon back
    QCOMPARE(log_, QStringList{"remove"});

    tray_->ShowTrayIcon(true);
    QCOMPARE(log_.back(), QStringLiteral("add N 'Quillon'"));
}

// CanHoldWindow needs both the icon switched on and a notification area reported by the sink; any
// other pair gives false.
void TrayIconTest::holdsTheWindowOnlyInAnExistingNotificationArea_data() {
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("area");
    QTest::addColumn<bool>("holds");

    QTest::newRow("icon on, notification area") << true << true << true;
    QTest::newRow("icon on, no notification area") << true << false << false;
    QTest::newRow("icon off, notification area") << false << true << false;
    QTest::newRow("icon off, no notification area") << false << false << false;
}

void TrayIconTest::holdsTheWindowOnlyInAnExistingNotificationArea() {
    QFETCH(bool, on);
    QFETCH(bool, area);
    QFETCH(bool, holds);

    sink_->area = area;
    tray_->ShowTrayIcon(on);
    QCOMPARE(tray_->IsShown(), on);
    QCOMPARE(tray_->CanHoldWindow(), holds);
}

void TrayIconTest::blinkAlternatesAndEndsInSteadyAttention() {
    tray_->ShowTrayIcon(true);
    log_.clear();

    // Starting the blink sends the attention picture at once with the given tooltip; the steps
    // that follow carry no tooltip.
    tray_->SetTrayState(tray::StartBlinking, QStringLiteral("new entries"));
    QCOMPARE(log_, QStringList{"change A 'new entries'"});
    QCOMPARE(tray_->State(), tray::BlinkAttention);
    log_.clear();

    // 22 steps: eleven pairs of normal and attention, ending on the attention picture.
    const int steps = StepUntilSteady(*tray_);
    QCOMPARE(steps, 22);
    QCOMPARE(log_, FullBlink());
    QCOMPARE(tray_->State(), tray::Attention);

    tray_->BlinkStep(); // nothing left to blink
    QCOMPARE(log_.size(), 22);
}

void TrayIconTest::newEntriesWhileBlinkingRestartTheBlink() {
    tray_->ShowTrayIcon(true);
    tray_->SetTrayState(tray::StartBlinking);
    // After 15 steps the blink is part way through, and the last step sent the normal picture.
    for (int step = 0; step < 15; ++step)
        tray_->BlinkStep();
    log_.clear();

    // A new start resets the count: a full 22 steps follow, not the 7 that were left.
    tray_->SetTrayState(tray::StartBlinking);
    QCOMPARE(log_, QStringList{"change A"});
    QCOMPARE(tray_->State(), tray::BlinkAttention);
    log_.clear();
    QCOMPARE(StepUntilSteady(*tray_), 22);
    QCOMPARE(log_, FullBlink());
    QCOMPARE(tray_->State(), tray::Attention);
}

void TrayIconTest::steadyStateEndsBlinkingEvenInItsLastCycle() {
    tray_->ShowTrayIcon(true);
    tray_->SetTrayState(tray::StartBlinking);
    for (int step = 0; step < 21; ++step) // the counter is used up, the last cycle runs
        tray_->BlinkStep();
    QVERIFY(tray_->IsBlinking());
    log_.clear();

    // One step of the last cycle is still due, yet a steady state ends the blink at once, so the
    // extra BlinkStep below must send nothing.
    tray_->SetTrayState(tray::Normal);
    QCOMPARE(log_, QStringList{"change N"});
    QVERIFY(!tray_->IsBlinking());
    tray_->BlinkStep();
    QCOMPARE(log_, QStringList{"change N"});
    QCOMPARE(tray_->State(), tray::Normal);
}

void TrayIconTest::blinkRunsOnItsTimer() {
    tray_->ShowTrayIcon(true);
    tray_->SetTrayState(tray::StartBlinking);
    log_.clear();
    // Half an interval is too early for the first tick, so nothing may have been sent yet.
    QTest::qWait(TrayIconController::kBlinkIntervalMs / 2);
    QVERIFY(log_.isEmpty());
    // Two ticks are expected within three intervals; QTRY_COMPARE_WITH_TIMEOUT keeps the event
    // loop running while it polls, which lets the controller's timer fire.
    QTRY_COMPARE_WITH_TIMEOUT(log_.size(), 2, 3 * TrayIconController::kBlinkIntervalMs);
    QCOMPARE(log_, (QStringList{"change N", "change A"}));
}

void TrayIconTest::systemTrayIconShowsStateAndReportsClicks() {
    // Built with no sink passed in: the controller makes a QSystemTrayIcon as its child, which
    // findChild reaches.
    TrayIconController tray;
    auto* icon = tray.findChild<QSystemTrayIcon*>();
    QVERIFY(icon != nullptr);
    QSignalSpy clicks(&tray, &TrayIconController::leftClicked);

    tray.ShowTrayIcon(true);
    QCOMPARE(icon->toolTip(), QStringLiteral("Quillon"));
    // A hidden window can come back only where the desktop has a notification area.
    QCOMPARE(tray.CanHoldWindow(), QSystemTrayIcon::isSystemTrayAvailable());
    QVERIFY(!icon->icon().isNull());
    // The normal picture rendered at 16×16 is kept to compare the later pictures against.
    const QImage normal = icon->icon().pixmap(16, 16).toImage();

    // An 80-character tooltip reaches the real icon cut to 63 characters as well.
    tray.SetTrayState(tray::Attention, QString(80, QLatin1Char('y')));
    QCOMPARE(icon->toolTip(), QString(63, QLatin1Char('y')));
    QVERIFY(icon->icon().pixmap(16, 16).toImage() != normal);
    tray.SetTrayState(tray::Normal); // no text: the tooltip stays
    QCOMPARE(icon->toolTip(), QString(63, QLatin1Char('y')));
    QCOMPARE(icon->icon().pixmap(16, 16).toImage(), normal);

    // Only Trigger, a plain click, emits leftClicked; context-menu and double-click activations
    // are ignored.
    emit icon->activated(QSystemTrayIcon::Context);
    emit icon->activated(QSystemTrayIcon::DoubleClick);
    QCOMPARE(clicks.count(), 0);
    emit icon->activated(QSystemTrayIcon::Trigger);
    QCOMPARE(clicks.count(), 1);
}

void TrayIconTest::everyIconLoads() {
    // QDir::Name sorts the listing so it can be compared with kIconNames as a list; a file added
    // to or removed from the resources fails here.
    QCOMPARE(QDir(QStringLiteral(":/icons")).entryList(QDir::Files, QDir::Name), kIconNames);
    for (const QString& name : kIconNames) {
        const QString path = QStringLiteral(":/icons/") + name;
        // Each icon is drawn through QIcon at 16×16 and must have a visible pixel, then loaded
        // once more directly as a QPixmap; the path is printed with any failure.
        const QPixmap drawn = QIcon(path).pixmap(16, 16);
        QVERIFY2(!drawn.isNull(), qPrintable(path));
        QVERIFY2(HasVisiblePixel(drawn.toImage()), qPrintable(path));
        QVERIFY2(!QPixmap(path).isNull(), qPrintable(path));
    }
}

QTEST_MAIN(TrayIconTest)
#include "tst_TrayIcon.moc"
