#include "storage/AutomationDate.h"
#include "support/QtPrinters.h"

#include <QTimeZone>
#include <ctime>
#include <gtest/gtest.h>
#include <limits>

namespace quil {
namespace {

// Runs the test body in a time zone whose clocks change, and puts the old one back.
class BerlinTime : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }
    void TearDown() override {
        if (previous_.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", previous_);
        tzset();
    }

private:
    QByteArray previous_;
};

TEST_F(BerlinTime, DatesKeepTheirClockTimeOnTheDaysTheClocksChange) {
    const QDateTime cases[] = {
        QDateTime(QDate(2026, 3, 29), QTime(3, 30)), // after the clocks went forward
        QDateTime(QDate(2026, 10, 25), QTime(23, 59, 59)),
        QDateTime(QDate(2026, 12, 14), QTime(10, 0)), // an ordinary day
        QDateTime(QDate(2026, 3, 29), QTime(0, 0)),
    };
    // One formatter for all: two of the dates share their day, and each is formatted twice,
    // the second time from what the formatter kept.
    AutomationDateFormatter formatter;
    for (const QDateTime& local : cases) {
        SCOPED_TRACE(local.toString(Qt::ISODate).toStdString());
        const double stored = ToAutomationDate(local);
        EXPECT_EQ(FromAutomationDate(stored), local);
        EXPECT_EQ(AutomationDateText(stored), QLocale().toString(local, QLocale::ShortFormat));
        for (int pass = 0; pass < 2; ++pass) {
            QByteArray line("before;");
            formatter.AppendUtf8(stored, line);
            EXPECT_EQ(line, "before;" + AutomationDateText(stored).toUtf8());
        }
    }
}

TEST(AutomationDate, ValuesBeyondTheYearsADateCanNameShowNoDate) {
    const double inf = std::numeric_limits<double>::infinity();
    const double noDates[] = {
        1e300, -1e300, inf, -inf, std::numeric_limits<double>::quiet_NaN(), 2958466.0, -657434.5};
    for (const double stored : noDates) {
        SCOPED_TRACE(stored);
        EXPECT_FALSE(FromAutomationDate(stored).isValid());
        EXPECT_EQ(AutomationDateText(stored), QString());
        AutomationDateFormatter formatter;
        QByteArray line("before;");
        formatter.AppendUtf8(stored, line);
        EXPECT_EQ(line, "before;");
    }
    EXPECT_EQ(FromAutomationDate(-657434.0), QDateTime(QDate(100, 1, 1), QTime(0, 0)));
    EXPECT_EQ(FromAutomationDate(2958465.5), QDateTime(QDate(9999, 12, 31), QTime(12, 0)));
}

} // namespace
} // namespace quil
