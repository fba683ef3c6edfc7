#pragma once

#include <QtGlobal>
#include <array>
#include <optional>

namespace quil {

class Clock;
class CountdownTimers;

// The document's two background countdowns; each runs on the main window's timer with its
// number as the timer's id.
enum class Countdown { CloseConnection = 1, RefreshList = 2 };

// The two background countdowns: one closes the idle connection, the other refreshes the list.
// While the connection is being re-established both are suspended, so that a modal retry dialog
// does not let them fire; on resumption each continues with the time it had left, and one whose
// time ran out meanwhile fires at once.
class Countdowns {
public:
    // The timers may be absent, which counts as having no main window.
    Countdowns(const Clock& clock, CountdownTimers* timers);

    // The lengths in minutes (0 = never) of the closing and the refresh countdown.
    void SetMinutes(int closeMinutes, int refreshMinutes);
    int Minutes(Countdown n) const;

    // On with minutes not 0: (re)starts countdown n for the given seconds, or its full length.
    // Otherwise stops it. Asserts that there is a main window.
    void Start(Countdown n, bool on, std::optional<int> seconds = std::nullopt);
    // Postpones countdown n to its full length; while suspended, it resumes with its full length.
    void Touch(Countdown n);
    // Countdown n fired but could not act: it fires again shortly, its time still run out.
    void Defer(Countdown n);
    void Suspend();
    void Resume();
    bool IsSuspended(Countdown n) const;
    // Forgets all start and suspension times, as after opening another database.
    void Reset();

private:
    struct State {
        int minutes = 0;
        qint64 started = 0;   // seconds
        qint64 suspended = 0; // seconds; 0 = not suspended
        bool running = false; // started and not stopped since
    };
    State& At(Countdown n);
    const State& At(Countdown n) const;
    bool HasMainWindow() const;

    const Clock& clock_;
    CountdownTimers* timers_;
    std::array<State, 2> countdowns_;
};

} // namespace quil
