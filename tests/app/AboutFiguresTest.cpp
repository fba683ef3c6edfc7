#include "app/AboutFigures.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace quil {
namespace {

// The reference figure lives for the whole process, so the fills are ordered in one test.
TEST(AboutFiguresTest, GrowthIsMeasuredFromThePreviousFill) {
    const struct {
        long inUseKb;
        const char* inUse;
        const char* growth;
    } fills[] = {
        {120000, "120000", "0"}, // the first fill is its own reference
        {120512, "120512", "512"}, {119000, "119000", "-1512"},
        {119000, "119000", "0"},   {119001, "119001", "1"},
    };
    for (const auto& fill : fills) {
        SCOPED_TRACE(fill.inUseKb);
        const AboutFigures figures = FillAboutFigures(fill.inUseKb);
        EXPECT_EQ(figures.inUse, fill.inUse);
        EXPECT_EQ(figures.growth, fill.growth);
    }

    // The process's own reading continues from the last figure shown.
    const AboutFigures own = FillAboutFigures();
    bool ok = false;
    const long inUse = own.inUse.toLong(&ok);
    ASSERT_TRUE(ok) << own.inUse.toStdString();
    EXPECT_GT(inUse, 0);
    const long growth = inUse - 119001;
    EXPECT_EQ(own.growth, (growth < 0 ? "-" : "") + QString::number(growth < 0 ? -growth : growth));
}

} // namespace
} // namespace quil
