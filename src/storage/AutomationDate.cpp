#include "AutomationDate.h"

#include <QLocale>
#include <cmath>

namespace quil {
namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kSecondsPerDay = 86400.0;
} // namespace

double ToAutomationDate(const QDateTime& local) {
    const QDateTime time = local.toLocalTime();
    return double(kEpoch.daysTo(time.date())) +
           time.time().msecsSinceStartOfDay() / 1000.0 / kSecondsPerDay;
}

QDateTime FromAutomationDate(double date) {
    const double days = std::floor(date);
    const qint64 msecs = std::llround((date - days) * kSecondsPerDay * 1000.0);
    return QDateTime(kEpoch.addDays(qint64(days)), QTime(0, 0)).addMSecs(msecs);
}

QString AutomationDateText(double date) {
    return QLocale().toString(FromAutomationDate(date), QLocale::ShortFormat);
}

double AutomationNow() {
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return ToAutomationDate(now);
}

} // namespace quil
