#pragma once

namespace quil {

// The main window's timers, through which the document's countdowns fire. A timer with the
// same id started again restarts with the new interval.
class CountdownTimers {
public:
    virtual ~CountdownTimers() = default;
    virtual bool HasMainWindow() const = 0;
    virtual void StartTimer(int id, int milliseconds) = 0;
    virtual void StopTimer(int id) = 0;
};

} // namespace quil
