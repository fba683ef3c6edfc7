#pragma once

#include <QtGlobal>
#include <array>
#include <optional>

namespace quil {

class Clock;
class CountdownTimers;

// The two background countdowns of the document, each a timer of the main window with the
// same number: 1 closes the idle connection, 2 refreshes the list. While the connection is
// being re-established both are suspended, so that a modal retry dialog does not let them fire;
// on resumption each continues with the time it had left.
class Countdowns {
public:
    static constexpr int kCloseConnection = 1;
    static constexpr int kRefreshList = 2;

    // The timers may be absent, which counts as having no main window.
    Countdowns(const Clock& clock, CountdownTimers* timers);

    // The lengths in minutes (0 = never) of the closing and the refresh countdown.
    void SetMinutes(int closeMinutes, int refreshMinutes);
    int Minutes(int n) const;

    // On with minutes not 0: (re)starts countdown n for the given seconds, or its full length.
    // Otherwise stops it. Asserts that there is a main window.
    void Start(int n, bool on, std::optional<int> seconds = std::nullopt);
    // Postpones countdown n to its full length; while suspended, it resumes with its full length.
    void Touch(int n);
    void Suspend();
    void Resume();
    bool IsSuspended(int n) const;
    // Forgets all start and suspension times, as after opening another database.
    void Reset();

private:
    struct Countdown {
        int minutes = 0;
        qint64 started = 0;   // seconds
        qint64 suspended = 0; // seconds; 0 = not suspended
    };
    Countdown& At(int n);
    const Countdown& At(int n) const;
    bool HasMainWindow() const;

    const Clock& clock_;
    CountdownTimers* timers_;
    std::array<Countdown, 2> countdowns_;
};

} // namespace quil
