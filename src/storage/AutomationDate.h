#pragma once

#include <QDateTime>
#include <QHash>
#include <QLocale>

namespace quil {

// Dates as the database keeps them: days since 30 December 1899, local time, the time of day
// as the fraction.
double ToAutomationDate(const QDateTime& local);
// The local date and time of a stored date; invalid for a value that names no date of the
// years 100 to 9999.
QDateTime FromAutomationDate(double date);
// A stored date in the user's locale short date-and-time form; empty when it names no date.
QString AutomationDateText(double date);
// Formats many dates as AutomationDateText does, keeping the text of every day and every time
// of day it has formatted: the locale's formatting is slow, and a list has few distinct days.
// The texts are kept in UTF-8, for writers of many rows that never make a QString per value.
class AutomationDateFormatter {
public:
    AutomationDateFormatter();
    // Appends the date's text in UTF-8 to out.
    void AppendUtf8(double date, QByteArray& out);

private:
    QLocale locale_;
    // The locale's date-and-time form is its date form, a blank and its time form.
    bool split_ = false;
    QHash<qint64, QByteArray> days_;
    QHash<qint64, QByteArray> times_;
};

// Now, in whole seconds.
double AutomationNow();

} // namespace quil
