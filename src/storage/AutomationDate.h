#pragma once

#include <QDateTime>

namespace quil {

// Dates as the database keeps them: days since 30 December 1899, local time, the time of day
// as the fraction. 0 means "no date".
constexpr double EmptyDate = 0.0;

double ToAutomationDate(const QDateTime& local);
QDateTime FromAutomationDate(double date);
// Now, in whole seconds.
double AutomationNow();

} // namespace quil
