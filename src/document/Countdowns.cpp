#include "Countdowns.h"

#include "Clock.h"
#include "CountdownTimers.h"
#include "base/Check.h"
#include "base/ContextTrace.h"

#include <algorithm>
#include <limits>

namespace quil {
namespace {
// How soon a countdown that could not act fires again: soon enough that it seems to run when
// the dialog closes, seldom enough to cost nothing while it waits.
constexpr int kDeferMilliseconds = 200;
} // namespace

Countdowns::Countdowns(const Clock& clock, CountdownTimers* timers)
    : clock_(clock), timers_(timers) {}

Countdowns::State& Countdowns::At(Countdown n) {
    check::precondition(n == Countdown::CloseConnection || n == Countdown::RefreshList,
                        "unknown countdown");
    return countdowns_[std::size_t(n) - 1];
}

const Countdowns::State& Countdowns::At(Countdown n) const {
    check::precondition(n == Countdown::CloseConnection || n == Countdown::RefreshList,
                        "unknown countdown");
    return countdowns_[std::size_t(n) - 1];
}

bool Countdowns::HasMainWindow() const {
    return timers_ && timers_->HasMainWindow();
}

void Countdowns::SetMinutes(int closeMinutes, int refreshMinutes) {
    At(Countdown::CloseConnection).minutes = closeMinutes;
    At(Countdown::RefreshList).minutes = refreshMinutes;
}

int Countdowns::Minutes(Countdown n) const {
    return At(n).minutes;
}

void Countdowns::Start(Countdown n, bool on, std::optional<int> seconds) {
    ContextGuard context("starting timer");
    check::assertion(HasMainWindow(), "no main window set!");
    State& countdown = At(n);
    countdown.running = on && countdown.minutes != 0;
    if (countdown.running) {
        countdown.started = clock_.NowSeconds();
        const qint64 interval = seconds ? *seconds : qint64(countdown.minutes) * 60;
        const qint64 milliseconds =
            std::min<qint64>(interval * 1000, std::numeric_limits<int>::max());
        timers_->StartTimer(int(n), int(milliseconds));
    } else {
        timers_->StopTimer(int(n));
    }
}

void Countdowns::Touch(Countdown n) {
    State& countdown = At(n);
    if (countdown.suspended != 0) {
        const qint64 now = clock_.NowSeconds();
        countdown.suspended = now;
        countdown.started = now;
        countdown.running = countdown.minutes != 0;
    } else {
        Start(n, true);
    }
}

void Countdowns::Defer(Countdown n) {
    if (At(n).running && HasMainWindow())
        timers_->StartTimer(int(n), kDeferMilliseconds);
}

void Countdowns::Suspend() {
    const qint64 now = clock_.NowSeconds();
    for (State& countdown : countdowns_)
        countdown.suspended = now;
    // Without a main window no timer can be running.
    if (HasMainWindow()) {
        timers_->StopTimer(int(Countdown::CloseConnection));
        timers_->StopTimer(int(Countdown::RefreshList));
    }
}

void Countdowns::Resume() {
    for (Countdown n : {Countdown::CloseConnection, Countdown::RefreshList}) {
        State& countdown = At(n);
        // One that was not suspended is running as it should; one that was stopped stays so.
        if (countdown.suspended == 0 || !countdown.running)
            continue;
        const qint64 elapsed = countdown.suspended - countdown.started;
        const qint64 length = qint64(countdown.minutes) * 60;
        // A clock set back meanwhile must not lengthen the countdown; one that ran out while
        // suspended (its tick skipped under a dialog, say) fires at once rather than never.
        Start(n, true, int(std::clamp<qint64>(length - elapsed, 0, length)));
        // The time already run stays counted, so that a further suspension does not give the
        // countdown its elapsed time a second time.
        countdown.started = clock_.NowSeconds() - std::min(elapsed, length);
    }
    for (State& countdown : countdowns_)
        countdown.suspended = 0;
}

bool Countdowns::IsSuspended(Countdown n) const {
    return At(n).suspended != 0;
}

void Countdowns::Reset() {
    for (State& countdown : countdowns_) {
        countdown.started = 0;
        countdown.suspended = 0;
        countdown.running = false;
    }
}

} // namespace quil
