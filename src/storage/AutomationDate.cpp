#include "AutomationDate.h"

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

double AutomationNow() {
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return ToAutomationDate(now);
}

} // namespace quil
