#pragma once

#include <QDateTime>

namespace quil {

// Dates as the database keeps them: days since 30 December 1899, local time, the time of day
// as the fraction.
double ToAutomationDate(const QDateTime& local);
// Now, in whole seconds.
double AutomationNow();

} // namespace quil
