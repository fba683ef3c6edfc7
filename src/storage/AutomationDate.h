#pragma once

#include <QDateTime>

namespace quil {

// Dates as the database keeps them: days since 30 December 1899, local time, the time of day
// as the fraction.
double ToAutomationDate(const QDateTime& local);
// The local date and time of a stored date.
QDateTime FromAutomationDate(double date);
// A stored date in the user's locale short date-and-time form.
QString AutomationDateText(double date);
// Now, in whole seconds.
double AutomationNow();

} // namespace quil
