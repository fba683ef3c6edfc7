/*
 * Hands out the database session and keeps the online flag and the countdowns in step with it.
 * GetConnection does all of this on each call: it may suspend the countdowns around a reopen,
 * resumes them on every exit, reports online and offline changes, and restarts the
 * close-connection countdown after a successful access. The remaining methods pass straight
 * through to the countdown timers.
 */
#include "ConnectionKeeper.h"

namespace quil {

ConnectionKeeper::ConnectionKeeper(const Clock& clock, CountdownTimers* timers,
                                   const LoggedInUser& user)
    : countdowns_(clock, timers), user_(user) {}

db::Session& ConnectionKeeper::GetConnection() {
    // The takeBack_ callback runs first on every call, before any reconnect.
    if (takeBack_)
        takeBack_();
    // A retry dialog may stand between the attempts: no countdown may fire under it.
    const bool suspend = connection_.NeedsReopen() && user_.IsLoggedIn();
    if (suspend)
        countdowns_.Suspend();
    try {
        db::Session& session = connection_.GetDataConnection(RetryMode::BackgroundRetry);
        if (suspend) {
            countdowns_.Resume();
            if (reconnected_)
                reconnected_();
        }
        if (offline_) {
            offline_ = false;
            if (onlineChanged_)
                onlineChanged_(true);
        }
        // Each successful access restarts the close-connection countdown, unless the background
        // hold is taken.
        if (!background_.IsHeld() && user_.IsLoggedIn())
            StartCountdown(Countdown::CloseConnection, true);
        return session;
    } catch (const database_unavailable&) {
        if (suspend)
            countdowns_.Resume();
        offline_ = true;
        if (onlineChanged_)
            onlineChanged_(false);
        throw;
    } catch (...) {
        if (suspend)
            countdowns_.Resume();
        throw;
    }
}

void ConnectionKeeper::SetMinutes(int closeMinutes, int refreshMinutes) {
    countdowns_.SetMinutes(closeMinutes, refreshMinutes);
}

void ConnectionKeeper::StartCountdown(Countdown countdown, bool on, std::optional<int> seconds) {
    countdowns_.Start(countdown, on, seconds);
}

void ConnectionKeeper::TouchCountdown(Countdown countdown) {
    countdowns_.Touch(countdown);
}

bool ConnectionKeeper::MayRun(Countdown countdown) const {
    // A countdown may fire only while a user is logged in, no busy hold is taken and the countdown
    // is not suspended.
    return user_.IsLoggedIn() && !busy_.IsHeld() && !countdowns_.IsSuspended(countdown);
}

void ConnectionKeeper::Defer(Countdown countdown) {
    countdowns_.Defer(countdown);
}

void ConnectionKeeper::Reset() {
    countdowns_.Reset();
    // The offline flag is cleared without calling onlineChanged_.
    offline_ = false;
}

} // namespace quil
