/*
 * Supplies the real time: epoch seconds from Qt and now as an automation date.
 */
#include "Clock.h"

#include "storage/AutomationDate.h"

#include <QDateTime>

namespace quil {

qint64 SystemClock::NowSeconds() const {
    return QDateTime::currentSecsSinceEpoch();
}

double SystemClock::NowDate() const {
    return AutomationNow();
}

} // namespace quil
