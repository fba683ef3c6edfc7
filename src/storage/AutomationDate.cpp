#include "AutomationDate.h"

#include <QLocale>
#include <cmath>

namespace quil {
namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kSecondsPerDay = 86400.0;
constexpr qint64 kMsecsPerDay = 86400000;

// A stored date as its day and its time on the clock that day. The fraction is that time, not
// the time passed since midnight: the two differ by an hour on the days the clocks change.
struct ClockTime {
    qint64 day = 0;
    qint64 msecs = 0;
};

// The stored values that name a date: the years 100 to 9999, as automation dates know them.
// A database written by others may hold any number, and beyond these the day count overflows.
constexpr double kFirstDate = -657434.0;  // 1 January 100
constexpr double kEndOfDates = 2958466.0; // 1 January 10000

bool NamesADate(double date) {
    return date >= kFirstDate && date < kEndOfDates; // false for NaN as well
}

ClockTime SplitDate(double date) {
    ClockTime split{qint64(std::floor(date)), 0};
    split.msecs = std::llround((date - double(split.day)) * kSecondsPerDay * 1000.0);
    if (split.msecs >= kMsecsPerDay) { // rounded up to the next midnight
        ++split.day;
        split.msecs = 0;
    }
    return split;
}

} // namespace

double ToAutomationDate(const QDateTime& local) {
    const QDateTime time = local.toLocalTime();
    return double(kEpoch.daysTo(time.date())) +
           time.time().msecsSinceStartOfDay() / 1000.0 / kSecondsPerDay;
}

QDateTime FromAutomationDate(double date) {
    if (!NamesADate(date))
        return QDateTime();
    const ClockTime split = SplitDate(date);
    return QDateTime(kEpoch.addDays(split.day), QTime::fromMSecsSinceStartOfDay(int(split.msecs)));
}

QString AutomationDateText(double date) {
    return QLocale().toString(FromAutomationDate(date), QLocale::ShortFormat);
}

AutomationDateFormatter::AutomationDateFormatter() {
    split_ =
        locale_.dateTimeFormat(QLocale::ShortFormat) ==
        locale_.dateFormat(QLocale::ShortFormat) + u' ' + locale_.timeFormat(QLocale::ShortFormat);
}

void AutomationDateFormatter::AppendUtf8(double date, QByteArray& out) {
    if (!split_ || !NamesADate(date)) {
        out.append(AutomationDateText(date).toUtf8());
        return;
    }
    const ClockTime split = SplitDate(date);
    auto dayText = days_.constFind(split.day);
    if (dayText == days_.constEnd())
        dayText = days_.insert(
            split.day, locale_.toString(kEpoch.addDays(split.day), QLocale::ShortFormat).toUtf8());
    auto timeText = times_.constFind(split.msecs);
    if (timeText == times_.constEnd())
        timeText = times_.insert(
            split.msecs,
            locale_
                .toString(QTime::fromMSecsSinceStartOfDay(int(split.msecs)), QLocale::ShortFormat)
                .toUtf8());
    out.append(*dayText).append(' ').append(*timeText);
}

double AutomationNow() {
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return ToAutomationDate(now);
}

} // namespace quil
