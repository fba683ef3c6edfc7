#include "ui/frame/TrayIconController.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include <memory>

using quil::TrayIconController;
using quil::TrayIconKind;
using quil::TrayIconSink;

namespace {

// Writes every call into a list of short lines: "add A 'tip'", "change N", "remove".
class RecordingSink : public TrayIconSink {
public:
    explicit RecordingSink(QStringList& log) : log_(log) {}
    void Add(TrayIconKind icon, const QString& tooltip) override {
        log_ << Line("add", icon, tooltip);
    }
    void Change(TrayIconKind icon, const QString& tooltip) override {
        log_ << Line("change", icon, tooltip);
    }
    void Remove() override { log_ << QStringLiteral("remove"); }
    bool InNotificationArea() const override { return area; }

    bool area = true; // the desktop has a notification area

private:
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
    for (int cycle = 0; cycle < 11; ++cycle)
        lines << QStringLiteral("change N") << QStringLiteral("change A");
    return lines;
}

// Drives the blink by hand until it stops; gives up after far more steps than a blink has.
int StepUntilSteady(TrayIconController& tray) {
    int steps = 0;
    while (tray.IsBlinking() && steps < 100) {
        tray.BlinkStep();
        ++steps;
    }
    return steps;
}

const QStringList kIconNames{
    "about.svg",      "copy.svg",     "cut.svg",     "delete.svg", "first.svg",
    "help.svg",       "last.svg",     "mail.svg",    "new.svg",    "next.svg",
    "paste.svg",      "previous.svg", "quillon.svg", "save.svg",   "tray-attention.svg",
    "tray-normal.svg"};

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
    void holdsTheWindowOnlyInAnExistingNotificationArea_data();
    void holdsTheWindowOnlyInAnExistingNotificationArea();
    void blinkAlternatesAndEndsInSteadyAttention();
    void newEntriesWhileBlinkingRestartTheBlink();
    void steadyStateEndsBlinkingEvenInItsLastCycle();
    void blinkRunsOnItsTimer();
    void systemTrayIconShowsStateAndReportsClicks();
    void everyIconLoads();

private:
    QStringList log_;
    RecordingSink* sink_ = nullptr;
    std::unique_ptr<TrayIconController> tray_;
};

void TrayIconTest::init() {
    log_.clear();
    auto sink = std::make_unique<RecordingSink>(log_);
    sink_ = sink.get();
    tray_ = std::make_unique<TrayIconController>(std::move(sink));
}

void TrayIconTest::cleanup() {
    tray_.reset();
}

void TrayIconTest::sendsEachState_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<bool>("add");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<int>("next");
    QTest::addColumn<bool>("blinking");

    const QString longTip(70, QLatin1Char('x'));
    QTest::newRow("0 removes") << 1 << 0 << "" << false << "remove" << 0 << false;
    QTest::newRow("0 removes even with add") << 1 << 0 << "" << true << "remove" << 0 << false;
    QTest::newRow("1 normal") << 2 << 1 << "" << false << "change N" << 1 << false;
    QTest::newRow("1 added") << 0 << 1 << "" << true << "add N" << 1 << false;
    QTest::newRow("2 attention") << 1 << 2 << "off" << false << "change A 'off'" << 2 << false;
    QTest::newRow("3 starts blinking") << 1 << 3 << "" << false << "change A" << 4 << true;
    QTest::newRow("4 turns normal") << 1 << 4 << "" << false << "change N" << 5 << false;
    QTest::newRow("5 without blink ends") << 1 << 5 << "" << false << "change A" << 2 << false;
    QTest::newRow("6 re-sends stored 2") << 2 << 6 << "" << false << "change A" << 2 << false;
    QTest::newRow("6 re-sends stored 1") << 1 << 6 << "" << false << "change N" << 1 << false;
    QTest::newRow("tooltip cut to 63")
        << 1 << 1 << longTip << false << "change N '" + longTip.left(63) + "'" << 1 << false;
    QTest::newRow("unknown state sends nothing") << 1 << 7 << "" << false << "" << 1 << false;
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
    tray_->SetTrayIcon(state, tooltip, add);
    QCOMPARE(log_, sent.isEmpty() ? QStringList() : QStringList{sent});
    QCOMPARE(tray_->State(), next);
    QCOMPARE(tray_->IsBlinking(), blinking);
}

void TrayIconTest::hiddenIconOnlyRemembers_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("added");
    QTest::addColumn<int>("shownState");
    QTest::addColumn<bool>("blinking");

    QTest::newRow("nothing stored") << 0 << "add N 'Quillon'" << 1 << false;
    QTest::newRow("normal") << 1 << "add N 'Quillon'" << 1 << false;
    QTest::newRow("offline") << 2 << "add A 'Quillon'" << 2 << false;
    QTest::newRow("new entries") << 3 << "add A 'Quillon'" << 4 << true;
}

void TrayIconTest::hiddenIconOnlyRemembers() {
    QFETCH(int, state);
    QFETCH(QString, added);
    QFETCH(int, shownState);
    QFETCH(bool, blinking);

    tray_->SetTrayState(state, QStringLiteral("ignored while hidden"));
    QVERIFY(log_.isEmpty());
    QCOMPARE(tray_->State(), state);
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
    tray_->SetTrayState(3, QStringLiteral("new entries"));
    QVERIFY(tray_->IsBlinking());
    log_.clear();

    tray_->ShowTrayIcon(false);
    QCOMPARE(log_, QStringList{"remove"});
    QVERIFY(!tray_->IsShown());
    QVERIFY(!tray_->IsBlinking());
    QCOMPARE(tray_->State(), 0);

    tray_->BlinkStep(); // a late timer tick must not bring the icon back
    QCOMPARE(log_, QStringList{"remove"});

    tray_->ShowTrayIcon(true);
    QCOMPARE(log_.back(), QStringLiteral("add N 'Quillon'"));
}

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

    tray_->SetTrayState(3, QStringLiteral("new entries"));
    QCOMPARE(log_, QStringList{"change A 'new entries'"});
    QCOMPARE(tray_->State(), 4);
    log_.clear();

    const int steps = StepUntilSteady(*tray_);
    QCOMPARE(steps, 22);
    QCOMPARE(log_, FullBlink());
    QCOMPARE(tray_->State(), 2);

    tray_->BlinkStep(); // nothing left to blink
    QCOMPARE(log_.size(), 22);
}

void TrayIconTest::newEntriesWhileBlinkingRestartTheBlink() {
    tray_->ShowTrayIcon(true);
    tray_->SetTrayState(3);
    for (int step = 0; step < 15; ++step)
        tray_->BlinkStep();
    log_.clear();

    tray_->SetTrayState(3);
    QCOMPARE(log_, QStringList{"change A"});
    QCOMPARE(tray_->State(), 4);
    log_.clear();
    QCOMPARE(StepUntilSteady(*tray_), 22);
    QCOMPARE(log_, FullBlink());
    QCOMPARE(tray_->State(), 2);
}

void TrayIconTest::steadyStateEndsBlinkingEvenInItsLastCycle() {
    tray_->ShowTrayIcon(true);
    tray_->SetTrayState(3);
    for (int step = 0; step < 21; ++step) // the counter is used up, the last cycle runs
        tray_->BlinkStep();
    QVERIFY(tray_->IsBlinking());
    log_.clear();

    tray_->SetTrayState(1);
    QCOMPARE(log_, QStringList{"change N"});
    QVERIFY(!tray_->IsBlinking());
    tray_->BlinkStep();
    QCOMPARE(log_, QStringList{"change N"});
    QCOMPARE(tray_->State(), 1);
}

void TrayIconTest::blinkRunsOnItsTimer() {
    tray_->ShowTrayIcon(true);
    tray_->SetTrayState(3);
    log_.clear();
    QTest::qWait(TrayIconController::kBlinkIntervalMs / 2);
    QVERIFY(log_.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(log_.size(), 2, 3 * TrayIconController::kBlinkIntervalMs);
    QCOMPARE(log_, (QStringList{"change N", "change A"}));
}

void TrayIconTest::systemTrayIconShowsStateAndReportsClicks() {
    TrayIconController tray;
    auto* icon = tray.findChild<QSystemTrayIcon*>();
    QVERIFY(icon != nullptr);
    QSignalSpy clicks(&tray, &TrayIconController::leftClicked);

    tray.ShowTrayIcon(true);
    QCOMPARE(icon->toolTip(), QStringLiteral("Quillon"));
    // A hidden window can come back only where the desktop has a notification area.
    QCOMPARE(tray.CanHoldWindow(), QSystemTrayIcon::isSystemTrayAvailable());
    QVERIFY(!icon->icon().isNull());
    const QImage normal = icon->icon().pixmap(16, 16).toImage();

    tray.SetTrayState(2, QString(80, QLatin1Char('y')));
    QCOMPARE(icon->toolTip(), QString(63, QLatin1Char('y')));
    QVERIFY(icon->icon().pixmap(16, 16).toImage() != normal);
    tray.SetTrayState(1); // no text: the tooltip stays
    QCOMPARE(icon->toolTip(), QString(63, QLatin1Char('y')));
    QCOMPARE(icon->icon().pixmap(16, 16).toImage(), normal);

    emit icon->activated(QSystemTrayIcon::Context);
    emit icon->activated(QSystemTrayIcon::DoubleClick);
    QCOMPARE(clicks.count(), 0);
    emit icon->activated(QSystemTrayIcon::Trigger);
    QCOMPARE(clicks.count(), 1);
}

void TrayIconTest::everyIconLoads() {
    QCOMPARE(QDir(QStringLiteral(":/icons")).entryList(QDir::Files, QDir::Name), kIconNames);
    for (const QString& name : kIconNames) {
        const QString path = QStringLiteral(":/icons/") + name;
        const QPixmap drawn = QIcon(path).pixmap(16, 16);
        QVERIFY2(!drawn.isNull(), qPrintable(path));
        QVERIFY2(HasVisiblePixel(drawn.toImage()), qPrintable(path));
        QVERIFY2(!QPixmap(path).isNull(), qPrintable(path));
    }
}

QTEST_MAIN(TrayIconTest)
#include "tst_TrayIcon.moc"
