#pragma once

#include "Countdowns.h"
#include "LoggedInUser.h"
#include "storage/ConnectionProvider.h"
#include "storage/DataConnection.h"

#include <functional>
#include <optional>

namespace quil {

class Clock;
class CountdownTimers;

// Keeps the document's connection: opens it when asked for, and runs the two countdowns that
// close it when idle and refresh the list. Whatever must not be interrupted holds a guard:
// a dialog keeps the connection open, the background refresh is not the user's activity, and a
// running refresh or export keeps both countdowns waiting.
class ConnectionKeeper : public ConnectionProvider {
public:
    ConnectionKeeper(const Clock& clock, CountdownTimers* timers, const LoggedInUser& user);

    // The connection for the opening sequence, which chooses the file and how to retry.
    DataConnection& Connection() { return connection_; }
    const DataConnection& Connection() const { return connection_; }
    bool IsConnected() const { return connection_.IsConnected(); }
    // After login a connection that had to be opened again holds the countdowns meanwhile
    // and tells the document, which reads its lookup lists anew.
    void SetReconnected(std::function<void()> reconnected) {
        reconnected_ = std::move(reconnected);
    }
    // Told false when the user cancelled the retry dialog: the operation that needed the
    // database failed and the program works on without it; told true once it is reached again.
    void SetOnlineChanged(std::function<void(bool online)> changed) {
        onlineChanged_ = std::move(changed);
    }
    bool IsOffline() const { return offline_; }
    // The session may be lent to work on another thread (the list's load): before it is
    // handed to anyone else, this gets it back, the lent work finished or stopped.
    void SetTakeBack(std::function<void()> takeBack) { takeBack_ = std::move(takeBack); }

    db::Session& GetConnection() override;
    [[nodiscard]] ScopedCount KeepOpen() override { return keepOpen_.Hold(); }
    // Work that is not the user's own (the background refresh) does not postpone the close.
    [[nodiscard]] ScopedCount InBackground() { return background_.Hold(); }
    // A refresh or an export is running: the countdowns wait for their next tick.
    [[nodiscard]] ScopedCount Busy() { return busy_.Hold(); }
    bool IsBusy() const { return busy_.IsHeld(); }
    bool IsKeptOpen() const { return keepOpen_.IsHeld(); }
    // A dialog waits for the user's answer (or a batch of mails runs under its progress
    // dialog): the refresh waits for it, and the hotkey only brings it forward. Unlike the
    // keep-open hold it does not stop the idle close, which goes on under a forgotten question.
    [[nodiscard]] ScopedCount DialogOpen() { return dialogs_.Hold(); }
    bool IsDialogOpen() const { return dialogs_.IsHeld(); }
    bool IsInBackground() const { return background_.IsHeld(); }

    // The countdowns' lengths in minutes (0 = never): closing, then refreshing.
    void SetMinutes(int closeMinutes, int refreshMinutes);
    void StartCountdown(Countdown countdown, bool on, std::optional<int> seconds = std::nullopt);
    void TouchCountdown(Countdown countdown);
    // Whether a countdown that fired may act now.
    bool MayRun(Countdown countdown) const;
    // A countdown that fired while it could not act runs again shortly, so that it acts as
    // soon as the dialog or the work that held it off has ended.
    void Defer(Countdown countdown);
    // Back to the start state of a new document: no countdown, no connection.
    void Reset();

private:
    DataConnection connection_;
    Countdowns countdowns_;
    std::function<void()> reconnected_;
    std::function<void(bool)> onlineChanged_;
    std::function<void()> takeBack_;
    bool offline_ = false;
    const LoggedInUser& user_;
    HoldCount keepOpen_;
    HoldCount background_;
    HoldCount busy_;
    HoldCount dialogs_;
};

} // namespace quil
