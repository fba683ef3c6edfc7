/*
 * Drives Countdowns with a fake clock and fake timers that record each start and stop. SetUp sets
 * 5 and 60 minutes. The expected calls show that CloseConnection uses timer 1 and RefreshList
 * timer 2. Tests advance the clock by hand between Start, Touch, Defer, Suspend, Resume and Reset.
 * They compare the calls gathered since the last Take, tracing how remaining time carries across
 * suspensions.
 */
#include "document/Countdowns.h"

#include "base/Check.h"
#include "base/ContextTrace.h"
#include "document/Clock.h"
#include "document/CountdownTimers.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace quil {
namespace {

class FakeClock : public Clock {
public:
    qint64 NowSeconds() const override { return seconds; }
    // Day number from 46000, with the seconds counted as a fraction of an 86400-second day.
    double NowDate() const override { return 46000.0 + double(seconds) / 86400.0; }
    qint64 seconds = 1'000'000;
};

// Records every timer call as "start <id> <ms>" or "stop <id>".
class FakeTimers : public CountdownTimers {
public:
    bool HasMainWindow() const override { return mainWindow; }
    void StartTimer(int id, int milliseconds) override {
        calls << QStringLiteral("start %1 %2").arg(id).arg(milliseconds);
    }
    void StopTimer(int id) override { calls << QStringLiteral("stop %1").arg(id); }
    // Returns the calls and empties the list, so each expectation sees only the calls since the
    // previous Take.
    QStringList Take() { return std::exchange(calls, {}); }

    bool mainWindow = true;
    QStringList calls;
};

class CountdownsTest : public ::testing::Test {
protected:
    void SetUp() override { countdowns_.SetMinutes(5, 60); }
    void Wait(qint64 seconds) { clock_.seconds += seconds; }

    FakeClock clock_;
    FakeTimers timers_;
    // Declared after clock_ and timers_, so both exist when Countdowns is constructed with them.
    Countdowns countdowns_{clock_, &timers_};
};

// Five minutes give 300000 ms and 60 give 3600000. Explicit seconds override the minutes (42 →
// 42000), and starting with false stops the timer.
TEST_F(CountdownsTest, StartsWithTheMinutesOrTheGivenSecondsAndStopsWhenOff) {
    countdowns_.Start(Countdown::CloseConnection, true);
    countdowns_.Start(Countdown::RefreshList, true);
    countdowns_.Start(Countdown::RefreshList, true, 42);
    countdowns_.Start(Countdown::CloseConnection, false);
    EXPECT_EQ(timers_.Take(),
              QStringList({"start 1 300000", "start 2 3600000", "start 2 42000", "stop 1"}));
}

// Zero minutes stop the timer even when seconds are given (30 here), and a Touch then stops it
// again.
TEST_F(CountdownsTest, ZeroMinutesMeansNeverAndStopsTheTimer) {
    countdowns_.SetMinutes(0, 0);
    countdowns_.Start(Countdown::CloseConnection, true);
    countdowns_.Start(Countdown::RefreshList, true, 30);
    countdowns_.Touch(Countdown::CloseConnection);
    EXPECT_EQ(timers_.Take(), QStringList({"stop 1", "stop 2", "stop 1"}));
}

// Both a timers object without a main window and a null timers pointer must throw the assertion
// with the context trace "starting timer", and neither may reach StartTimer.
TEST_F(CountdownsTest, StartingWithoutAMainWindowIsAnAssertion) {
    Countdowns withoutTimers(clock_, nullptr);
    timers_.mainWindow = false;
    for (Countdowns* countdowns : {&countdowns_, &withoutTimers}) {
        TakeContextTrace(true);
        try {
            countdowns->Start(Countdown::CloseConnection, true);
            ADD_FAILURE() << "no main window must be an assertion";
        } catch (const check::assertion_failed& failure) {
            EXPECT_STREQ(failure.what(), "no main window set!");
        }
        EXPECT_EQ(TakeContextTrace(true).toStdString(), "starting timer\n ");
    }
    EXPECT_TRUE(timers_.calls.isEmpty());
}

// Touch at 200 s restarts the full 300 s. Suspension stops both timers even though RefreshList was
// never started. Resume then starts only CloseConnection, with 300 − 100 = 200 s.
TEST_F(CountdownsTest, TouchRestartsWithTheFullLength) {
    countdowns_.Start(Countdown::CloseConnection, true);
    Wait(200);
    countdowns_.Touch(Countdown::CloseConnection);
    EXPECT_EQ(timers_.Take(), QStringList({"start 1 300000", "start 1 300000"}));
    // The restart counts from the touch: suspended 100 s later, 200 s remain.
    Wait(100);
    countdowns_.Suspend();
    countdowns_.Resume();
    EXPECT_EQ(timers_.Take(), QStringList({"stop 1", "stop 2", "start 1 200000"}));
}

// 100 s run leaves 300 − 100 = 200 s and 3600 − 100 = 3500 s. The 1000 s spent suspended are not
// subtracted.
TEST_F(CountdownsTest, SuspensionStopsBothAndResumptionContinuesWithWhatWasLeft) {
    countdowns_.Start(Countdown::CloseConnection, true); // 300 s
    countdowns_.Start(Countdown::RefreshList, true);     // 3600 s
    Wait(100);
    countdowns_.Suspend();
    EXPECT_TRUE(countdowns_.IsSuspended(Countdown::CloseConnection));
    EXPECT_TRUE(countdowns_.IsSuspended(Countdown::RefreshList));
    timers_.Take();
    // The time spent suspended, as in a retry dialog, does not count.
    Wait(1000);
    countdowns_.Resume();
    EXPECT_EQ(timers_.Take(), QStringList({"start 1 200000", "start 2 3500000"}));
    EXPECT_FALSE(countdowns_.IsSuspended(Countdown::CloseConnection));
    EXPECT_FALSE(countdowns_.IsSuspended(Countdown::RefreshList));
}

// A countdown whose time ran out with its tick held off (a dialog open, the list loading)
// fires at once when it resumes, never not at all; one that was stopped stays stopped.
TEST_F(CountdownsTest, ACountdownThatRanOutFiresAtResumptionAndAStoppedOneStaysStopped) {
    countdowns_.Start(Countdown::CloseConnection, true);
    countdowns_.Start(Countdown::RefreshList, true);
    Wait(300);
    countdowns_.Suspend();
    timers_.Take();
    Wait(10);
    countdowns_.Resume();
    // CloseConnection ran its full 300 s, so it restarts with 0 ms. RefreshList has 3600 − 300 =
    // 3300 s left.
    EXPECT_EQ(timers_.Take(), QStringList({"start 1 0", "start 2 3300000"}));

    countdowns_.Start(Countdown::CloseConnection, false);
    countdowns_.Suspend();
    countdowns_.Resume();
    // The first stop 1 comes from Start(false); Suspend adds stop 1 and stop 2. Resume starts only
    // RefreshList, still with 3300 s, since no time passed.
    EXPECT_EQ(timers_.Take(), QStringList({"stop 1", "stop 1", "stop 2", "start 2 3300000"}));
}

// A tick that could not act fires again shortly, without its time starting over: held off
// further by a suspension, it fires at the resumption.
TEST_F(CountdownsTest, ADeferredTickFiresAgainShortlyAndAtTheResumption) {
    countdowns_.Start(Countdown::RefreshList, true);
    Wait(3600);
    countdowns_.Defer(Countdown::RefreshList);
    countdowns_.Defer(Countdown::CloseConnection); // never started: nothing to fire
    // The deferred tick is retried after 200 ms. CloseConnection was never started, so its Defer
    // makes no call.
    EXPECT_EQ(timers_.Take(), QStringList({"start 2 3600000", "start 2 200"}));
    countdowns_.Suspend();
    Wait(60);
    countdowns_.Resume();
    // The deferred tick had no time left, so after 60 s suspended it resumes with 0 ms.
    EXPECT_EQ(timers_.Take(), QStringList({"stop 1", "stop 2", "start 2 0"}));
}

TEST_F(CountdownsTest, TouchWhileSuspendedResumesWithTheFullLength) {
    countdowns_.Start(Countdown::CloseConnection, true);
    countdowns_.Start(Countdown::RefreshList, true);
    Wait(250);
    countdowns_.Suspend();
    Wait(30);
    countdowns_.Touch(Countdown::CloseConnection);
    EXPECT_TRUE(countdowns_.IsSuspended(Countdown::CloseConnection))
        << "a touch must not start a suspended countdown";
    timers_.Take();
    Wait(30);
    countdowns_.Resume();
    // Suspended at 250 s, CloseConnection is touched back to its full 300 s but starts only at
    // Resume. RefreshList has 3600 − 250 = 3350 s.
    EXPECT_EQ(timers_.Take(), QStringList({"start 1 300000", "start 2 3350000"}));
}

TEST_F(CountdownsTest, RepeatedSuspensionsCountTheTimeRunBetweenThem) {
    countdowns_.Start(Countdown::CloseConnection, true);
    Wait(100);
    countdowns_.Suspend();
    Wait(50);
    countdowns_.Resume(); // 200 s left
    Wait(50);
    countdowns_.Suspend();
    countdowns_.Resume(); // 150 s run in all
    const QStringList calls = timers_.Take();
    // filter keeps only CloseConnection's starts: 300 s, then 300 − 100 = 200 s, then 300 − 150 =
    // 150 s.
    EXPECT_EQ(calls.filter("start 1"),
              QStringList({"start 1 300000", "start 1 200000", "start 1 150000"}));
}

TEST_F(CountdownsTest, ResetForgetsSuspensionsAndStartTimes) {
    countdowns_.Start(Countdown::CloseConnection, true);
    countdowns_.Start(Countdown::RefreshList, true);
    countdowns_.Suspend();
    countdowns_.Reset();
    EXPECT_FALSE(countdowns_.IsSuspended(Countdown::CloseConnection));
    EXPECT_FALSE(countdowns_.IsSuspended(Countdown::RefreshList));
    timers_.Take();
    // Suspended after the reset, neither has a start left to continue from.
    countdowns_.Suspend();
    countdowns_.Resume();
    // After Reset, Suspend still stops both timers, but Resume starts neither.
    EXPECT_EQ(timers_.Take(), QStringList({"stop 1", "stop 2"}));
}

} // namespace
} // namespace quil
