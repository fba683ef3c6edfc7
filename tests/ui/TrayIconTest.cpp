/*
 * Tests TrayIconController, which turns tray states and connection reports into icon calls on a
 * TrayIconSink and runs the icon's blink. Most tests give the controller a RecordingSink, which
 * writes each Add, Change and Remove call as a short line into a list the fixture owns, and
 * compare that log. They usually drive BlinkStep by hand; one test lets the controller's timer
 * drive it. While the icon is hidden, SetTrayState only remembers the state. ShowTrayIcon(true)
 * adds the icon, a second call re-sends it as a change, and ShowTrayIcon(false) removes it and
 * stops the blink. The last two tests use the real system tray icon and the bundled icon
 * resources.
 */
#include "support/CaseName.h"
#include "support/QtPrinters.h"
#include "ui/frame/TrayIconController.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace quil {
namespace {

// Writes every call into a list of short lines: "add A 'tip'", "change N", "remove".
class RecordingSink : public TrayIconSink {
public:
    // Holds a reference to the log, so the list must outlive the sink. The fixture declares log_
    // before tray_, so the list is built first and destroyed last.
    explicit RecordingSink(QStringList& log) : log_(log) {}
    void Add(TrayIconKind icon, const QString& tooltip) override {
        log_ << Line("add", icon, tooltip);
    }
    void Change(TrayIconKind icon, const QString& tooltip) override {
        log_ << Line("change", icon, tooltip);
    }
    void Remove() override { log_ << QStringLiteral("remove"); }
    bool InNotificationArea() const override { return area; }

    // Tests set this to pretend that the desktop lacks a notification area.
    bool area = true; // the desktop has a notification area

private:
    // Only TrayIconKind::Attention writes " A"; every other kind writes " N". An empty tooltip
    // drops the quoted part, so Change(Attention, "off") gives "change A 'off'" and Change(Normal,
    // "") gives "change N".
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
    // Returns 22 lines: "change N" then "change A", eleven times over.
    QStringList lines;
    for (int cycle = 0; cycle < 11; ++cycle)
        lines << QStringLiteral("change N") << QStringLiteral("change A");
    return lines;
}

// Drives the blink by hand until it stops; gives up after far more steps than a blink has.
int StepUntilSteady(TrayIconController& tray) {
    // The cap of 100 keeps a blink that never ends from hanging a test; a result of 100 means the
    // blink did not stop.
    int steps = 0;
    while (tray.IsBlinking() && steps < 100) {
        tray.BlinkStep();
        ++steps;
    }
    return steps;
}

// Must equal the files under :/icons in name order, so adding or removing an icon resource means
// updating this list.
const QStringList kIconNames{
    "about.svg",      "copy.svg",     "cut.svg",     "delete.svg", "first.svg",
    "help.svg",       "last.svg",     "mail.svg",    "new.svg",    "next.svg",
    "paste.svg",      "previous.svg", "quillon.svg", "save.svg",   "tray-attention.svg",
    "tray-normal.svg"};

// Returns at the first pixel with non-zero alpha, so a fully transparent image counts as blank.
bool HasVisiblePixel(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

// A controller whose icon calls are written into log_.
class TrayIconTest : public ::testing::Test {
protected:
    TrayIconTest() {
        // The controller takes ownership of the sink; the raw pointer stays valid for as long as
        // tray_ lives, which lets tests flip area.
        auto sink = std::make_unique<RecordingSink>(log_);
        sink_ = sink.get();
        tray_ = std::make_unique<TrayIconController>(std::move(sink));
    }

    QStringList log_;
    RecordingSink* sink_ = nullptr;
    std::unique_ptr<TrayIconController> tray_;
};

// The states go into the table as the numbers the frame sends; a number beyond the states is
// a case of its own.
struct StateCase {
    std::string name;
    // The state set while the icon is hidden; only the Resend cases read it back.
    int stored;
    // The number passed to SetTrayIcon.
    int state;
    QString tooltip;
    bool add;
    // The single expected log line, or empty when nothing may be sent.
    QString sent;
    int next;
    bool blinking;
};

class TrayStateTest : public TrayIconTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(TrayStateTest, SendsEachState) {
    const StateCase& c = GetParam();
    tray_->SetTrayState(c.stored); // hidden: remembered only
    EXPECT_TRUE(log_.isEmpty());
    // SetTrayIcon sends to the sink even though ShowTrayIcon was never called; only SetTrayState
    // holds back while hidden.
    tray_->SetTrayIcon(c.state, c.tooltip, c.add);
    EXPECT_EQ(log_, c.sent.isEmpty() ? QStringList() : QStringList{c.sent});
    EXPECT_EQ(tray_->State(), c.next);
    EXPECT_EQ(tray_->IsBlinking(), c.blinking);
}

// Seventy characters, longer than the 63 the controller keeps.
const QString kLongTip(70, QLatin1Char('x'));

// Removed sends "remove" even when add is set. StartBlinking sends one attention change and leaves
// the state at BlinkAttention with the blink running. BlinkAttention and BlinkNormal without a
// running blink each send one change. Resend re-sends the stored state. A number past Resend sends
// nothing and keeps the stored Normal.
INSTANTIATE_TEST_SUITE_P(
    States, TrayStateTest,
    ::testing::Values(StateCase{"State0Removes", tray::Normal, tray::Removed, "", false, "remove",
                                tray::Removed, false},
                      StateCase{"State0RemovesEvenWithAdd", tray::Normal, tray::Removed, "", true,
                                "remove", tray::Removed, false},
                      StateCase{"State1Normal", tray::Attention, tray::Normal, "", false,
                                "change N", tray::Normal, false},
                      StateCase{"State1Added", tray::Removed, tray::Normal, "", true, "add N",
                                tray::Normal, false},
                      StateCase{"State2Attention", tray::Normal, tray::Attention, "off", false,
                                "change A 'off'", tray::Attention, false},
                      StateCase{"State3StartsBlinking", tray::Normal, tray::StartBlinking, "",
                                false, "change A", tray::BlinkAttention, true},
                      StateCase{"State4TurnsNormal", tray::Normal, tray::BlinkAttention, "", false,
                                "change N", tray::BlinkNormal, false},
                      StateCase{"State5WithoutBlinkEnds", tray::Normal, tray::BlinkNormal, "",
                                false, "change A", tray::Attention, false},
                      StateCase{"State6ResendsStored2", tray::Attention, tray::Resend, "", false,
                                "change A", tray::Attention, false},
                      StateCase{"State6ResendsStored1", tray::Normal, tray::Resend, "", false,
                                "change N", tray::Normal, false},
                      StateCase{"TooltipCutTo63", tray::Normal, tray::Normal, kLongTip, false,
                                "change N '" + kLongTip.left(63) + "'", tray::Normal, false},
                      StateCase{"UnknownStateSendsNothing", tray::Normal, tray::Resend + 1, "",
                                false, "", tray::Normal, false}),
    test::CaseName{});

struct ConnectionCase {
    std::string name;
    ConnectionState reported;
    const char* sent;
    int next;
};

class TrayConnectionTest : public TrayIconTest,
                           public ::testing::WithParamInterface<ConnectionCase> {};

// What the connection's state looks like in the tray; a steady picture ends the blinking of
// new entries.
TEST_P(TrayConnectionTest, ShowsTheConnectionState) {
    // The icon is shown and blinking before each report. Every report ends the blink: Connected
    // gives the normal picture with the application-name tooltip, and the other two reports give
    // the attention picture with their own text.
    const ConnectionCase& c = GetParam();
    tray_->ShowTrayIcon(true);
    tray_->SetTrayState(tray::StartBlinking);
    log_.clear();
    tray_->ShowConnection(c.reported);
    EXPECT_EQ(log_, QStringList{QString::fromUtf8(c.sent)});
    EXPECT_EQ(tray_->State(), c.next);
    EXPECT_FALSE(tray_->IsBlinking());
}

INSTANTIATE_TEST_SUITE_P(
    Connections, TrayConnectionTest,
    ::testing::Values(
        ConnectionCase{"Connected", ConnectionState::Connected, "change N 'Quillon'", tray::Normal},
        ConnectionCase{"Retrying", ConnectionState::Retrying, "change A 'Quillon database offline'",
                       tray::Attention},
        ConnectionCase{"NotConnected", ConnectionState::NotConnected,
                       "change A 'Quillon: not connected to the database'", tray::Attention}),
    test::CaseName{});

struct HiddenCase {
    std::string name;
    int state;
    const char* added;
    int shownState;
    bool blinking;
};

class TrayHiddenTest : public TrayIconTest, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(TrayHiddenTest, HiddenIconOnlyRemembers) {
    const HiddenCase& c = GetParam();
    // The tooltip given while hidden does not reach the later add, which uses the application-name
    // tooltip.
    tray_->SetTrayState(c.state, QStringLiteral("ignored while hidden"));
    EXPECT_TRUE(log_.isEmpty());
    EXPECT_EQ(tray_->State(), c.state);
    EXPECT_FALSE(tray_->IsBlinking());

    // Showing maps the stored state: Removed comes up as Normal, and StartBlinking comes up as an
    // attention add that starts the blink at BlinkAttention.
    tray_->ShowTrayIcon(true);
    EXPECT_EQ(log_, QStringList{QString::fromUtf8(c.added)});
    EXPECT_TRUE(tray_->IsShown());
    EXPECT_EQ(tray_->State(), c.shownState);
    EXPECT_EQ(tray_->IsBlinking(), c.blinking);

    // Switching on again while shown re-sends as a change, not a second icon.
    log_.clear();
    tray_->ShowTrayIcon(true);
    ASSERT_EQ(log_.size(), 1);
    EXPECT_TRUE(log_.front().startsWith(QLatin1String("change ")));
}

INSTANTIATE_TEST_SUITE_P(
    Stored, TrayHiddenTest,
    ::testing::Values(
        HiddenCase{"NothingStored", tray::Removed, "add N 'Quillon'", tray::Normal, false},
        HiddenCase{"Normal", tray::Normal, "add N 'Quillon'", tray::Normal, false},
        HiddenCase{"Offline", tray::Attention, "add A 'Quillon'", tray::Attention, false},
        HiddenCase{"NewEntries", tray::StartBlinking, "add A 'Quillon'", tray::BlinkAttention,
                   true}),
    test::CaseName{});

TEST_F(TrayIconTest, SwitchingOffRemovesAndEndsBlinking) {
    tray_->ShowTrayIcon(true);
    tray_->SetTrayState(tray::StartBlinking, QStringLiteral("new entries"));
    EXPECT_TRUE(tray_->IsBlinking());
    log_.clear();

    tray_->ShowTrayIcon(false);
    EXPECT_EQ(log_, QStringList{"remove"});
    EXPECT_FALSE(tray_->IsShown());
    EXPECT_FALSE(tray_->IsBlinking());
    EXPECT_EQ(tray_->State(), tray::Removed);

    tray_->BlinkStep(); // a late timer tick must not bring the icon back
    EXPECT_EQ(log_, QStringList{"remove"});

    // The stored blink is forgotten: after removal the state is Removed, so the icon comes back
    // normal.
    tray_->ShowTrayIcon(true);
    EXPECT_EQ(log_.back(), QStringLiteral("add N 'Quillon'"));
}

TEST_F(TrayIconTest, HoldsTheWindowOnlyInAnExistingNotificationArea) {
    struct Case {
        const char* name;
        bool on;
        bool area;
        bool holds;
    };
    // The window is held only when the icon is on and the sink reports a notification area; the
    // other three combinations give false.
    const Case cases[] = {{"icon on, notification area", true, true, true},
                          {"icon on, no notification area", true, false, false},
                          {"icon off, notification area", false, true, false},
                          {"icon off, no notification area", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink_->area = c.area;
        tray_->ShowTrayIcon(c.on);
        EXPECT_EQ(tray_->IsShown(), c.on);
        EXPECT_EQ(tray_->CanHoldWindow(), c.holds);
    }
}

TEST_F(TrayIconTest, BlinkAlternatesAndEndsInSteadyAttention) {
    tray_->ShowTrayIcon(true);
    log_.clear();

    // Only the start of the blink carries the tooltip; the steps that follow send no text.
    tray_->SetTrayState(tray::StartBlinking, QStringLiteral("new entries"));
    EXPECT_EQ(log_, QStringList{"change A 'new entries'"});
    EXPECT_EQ(tray_->State(), tray::BlinkAttention);
    log_.clear();

    // 22 steps, alternating normal and attention eleven times each, end in steady Attention.
    const int steps = StepUntilSteady(*tray_);
    EXPECT_EQ(steps, 22);
    EXPECT_EQ(log_, FullBlink());
    EXPECT_EQ(tray_->State(), tray::Attention);

    tray_->BlinkStep(); // nothing left to blink
    EXPECT_EQ(log_.size(), 22);
}

TEST_F(TrayIconTest, NewEntriesWhileBlinkingRestartTheBlink) {
    tray_->ShowTrayIcon(true);
    tray_->SetTrayState(tray::StartBlinking);
    // After 15 of the 22 steps, a new start sends "change A" and then a complete 22-step blink, so
    // the count starts over rather than continuing.
    for (int step = 0; step < 15; ++step)
        tray_->BlinkStep();
    log_.clear();

    tray_->SetTrayState(tray::StartBlinking);
    EXPECT_EQ(log_, QStringList{"change A"});
    EXPECT_EQ(tray_->State(), tray::BlinkAttention);
    log_.clear();
    EXPECT_EQ(StepUntilSteady(*tray_), 22);
    EXPECT_EQ(log_, FullBlink());
    EXPECT_EQ(tray_->State(), tray::Attention);
}

TEST_F(TrayIconTest, SteadyStateEndsBlinkingEvenInItsLastCycle) {
    tray_->ShowTrayIcon(true);
    tray_->SetTrayState(tray::StartBlinking);
    for (int step = 0; step < 21; ++step) // the counter is used up, the last cycle runs
        tray_->BlinkStep();
    EXPECT_TRUE(tray_->IsBlinking());
    log_.clear();

    // A steady state sent in the last cycle stops the blink at once, and the next BlinkStep sends
    // nothing.
    tray_->SetTrayState(tray::Normal);
    EXPECT_EQ(log_, QStringList{"change N"});
    EXPECT_FALSE(tray_->IsBlinking());
    tray_->BlinkStep();
    EXPECT_EQ(log_, QStringList{"change N"});
    EXPECT_EQ(tray_->State(), tray::Normal);
}

TEST_F(TrayIconTest, BlinkRunsOnItsTimer) {
    tray_->ShowTrayIcon(true);
    tray_->SetTrayState(tray::StartBlinking);
    log_.clear();
    // No tick comes within half an interval. The wait then ends once two lines have arrived, which
    // takes two intervals; three intervals leave some slack.
    QTest::qWait(TrayIconController::kBlinkIntervalMs / 2);
    EXPECT_TRUE(log_.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([this] { return log_.size() == 2; },
                                3 * TrayIconController::kBlinkIntervalMs))
        << log_.size();
    EXPECT_EQ(log_, (QStringList{"change N", "change A"}));
}

TEST(TrayIconControllerTest, SystemTrayIconShowsStateAndReportsClicks) {
    // A default-built controller owns a real QSystemTrayIcon as a child object.
    TrayIconController tray;
    auto* icon = tray.findChild<QSystemTrayIcon*>();
    ASSERT_NE(icon, nullptr);
    QSignalSpy clicks(&tray, &TrayIconController::leftClicked);

    tray.ShowTrayIcon(true);
    EXPECT_EQ(icon->toolTip(), QStringLiteral("Quillon"));
    // A hidden window can come back only where the desktop has a notification area.
    EXPECT_EQ(tray.CanHoldWindow(), QSystemTrayIcon::isSystemTrayAvailable());
    EXPECT_FALSE(icon->icon().isNull());
    // The normal picture, kept so that later pictures can be compared with it.
    const QImage normal = icon->icon().pixmap(16, 16).toImage();

    // An 80-character tooltip is cut to 63. A later state without text keeps that tooltip and
    // brings back the normal picture.
    tray.SetTrayState(tray::Attention, QString(80, QLatin1Char('y')));
    EXPECT_EQ(icon->toolTip(), QString(63, QLatin1Char('y')));
    EXPECT_TRUE(icon->icon().pixmap(16, 16).toImage() != normal);
    tray.SetTrayState(tray::Normal); // no text: the tooltip stays
    EXPECT_EQ(icon->toolTip(), QString(63, QLatin1Char('y')));
    EXPECT_TRUE(icon->icon().pixmap(16, 16).toImage() == normal);

    // Only a Trigger activation emits leftClicked; Context and DoubleClick activations are
    // ignored.
    emit icon->activated(QSystemTrayIcon::Context);
    emit icon->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(clicks.count(), 0);
    emit icon->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(TrayIconControllerTest, EveryIconLoads) {
    EXPECT_EQ(QDir(QStringLiteral(":/icons")).entryList(QDir::Files, QDir::Name), kIconNames);
    for (const QString& name : kIconNames) {
        const QString path = QStringLiteral(":/icons/") + name;
        // Each icon must render to a non-null 16×16 pixmap with at least one visible pixel, and
        // must also load directly as a pixmap.
        const QPixmap drawn = QIcon(path).pixmap(16, 16);
        EXPECT_FALSE(drawn.isNull()) << path.toStdString();
        EXPECT_TRUE(HasVisiblePixel(drawn.toImage())) << path.toStdString();
        EXPECT_FALSE(QPixmap(path).isNull()) << path.toStdString();
    }
}

} // namespace
} // namespace quil
