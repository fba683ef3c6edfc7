#pragma once

#include <QtGlobal>

namespace quil {

// The document's source of time, so that countdowns and dates can be tested without waiting.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since the epoch.
    virtual qint64 NowSeconds() const = 0;
    // Now as an automation date, local time in whole seconds.
    virtual double NowDate() const = 0;
};

class SystemClock : public Clock {
public:
    qint64 NowSeconds() const override;
    double NowDate() const override;
};

} // namespace quil
