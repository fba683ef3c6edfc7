/*
 * Tests the context trace, a process-wide store of operation names that ContextGuard records when
 * its scope is left by an exception. TakeContextTrace lists the recorded names newest first, each
 * followed by "\n ", and empties the store when passed true. Guards left normally record nothing,
 * even when they run during unwinding. Names recorded for a failure that was caught and never
 * reported stay in the store for the next report. The store holds 8192 bytes, and a name that does
 * not fit is dropped while later shorter ones may still fit.
 */
#include "base/ContextTrace.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace quil {
namespace {

class ContextTraceTest : public ::testing::Test {
protected:
    // The store is a single shared instance, so it is emptied before and after each test;
    // otherwise one test's records would appear in another's trace.
    void SetUp() override { ContextTrace::Instance().Clear(); }
    void TearDown() override { ContextTrace::Instance().Clear(); }
};

void Inner() {
    ContextGuard context("GetDataConnection");
    throw std::runtime_error("engine gone");
}

// Unwinding destroys Inner's guard first and then this one, so this name is recorded last and
// therefore listed first.
void Outer() {
    ContextGuard context("Load system settings");
    Inner();
}

void CompletesNormally() {
    ContextGuard context("Reading filters");
}

TEST_F(ContextTraceTest, NestedOperationsListTheOutermostFirst) {
    EXPECT_THROW(Outer(), std::runtime_error);
    EXPECT_EQ(TakeContextTrace(true).toStdString(), "Load system settings\n GetDataConnection\n ");
}

TEST_F(ContextTraceTest, NoNamedOperationGivesAnEmptyTrace) {
    EXPECT_THROW(throw std::runtime_error("plain"), std::runtime_error);
    EXPECT_TRUE(TakeContextTrace(true).isEmpty());
}

// "Reading filters" finished before the throw, so only the guard still open when the exception
// passed is recorded.
TEST_F(ContextTraceTest, CompletedOperationsAreNotRecorded) {
    try {
        ContextGuard context("Saving record");
        CompletesNormally();
        throw std::runtime_error("late failure");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(TakeContextTrace(true).toStdString(), "Saving record\n ");
}

// A cleanup that runs while an exception passes and finishes its own work normally did not fail:
// its name must stay out of the report.
struct CleanupOnUnwind {
    // This guard is made and destroyed entirely while the exception unwinds. A guard that only
    // checked whether an exception was in flight would record it wrongly; it must notice that no
    // new exception left its own scope.
    ~CleanupOnUnwind() { CompletesNormally(); }
};

TEST_F(ContextTraceTest, AnOperationCompletedDuringUnwindingIsNotRecorded) {
    try {
        ContextGuard context("Closing database");
        CleanupOnUnwind cleanup;
        throw std::runtime_error("close failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(TakeContextTrace(true).toStdString(), "Closing database\n ");
}

TEST_F(ContextTraceTest, TakingWithoutEmptyingKeepsTheTexts) {
    EXPECT_THROW(Outer(), std::runtime_error);
    // Taking with false leaves the store as it was, so repeated takes give the same text until one
    // with true empties it.
    const QString first = TakeContextTrace(false);
    EXPECT_EQ(TakeContextTrace(false), first);
    EXPECT_EQ(TakeContextTrace(true), first);
    EXPECT_TRUE(TakeContextTrace(true).isEmpty());
}

// The earlier failure's two names remain in the store, and the newer "Saving record" comes before
// them.
TEST_F(ContextTraceTest, ContextsOfASwallowedFailureAppearInTheNextReport) {
    EXPECT_THROW(Outer(), std::runtime_error); // caught, never reported
    try {
        ContextGuard context("Saving record");
        throw std::runtime_error("second");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(TakeContextTrace(true).toStdString(),
              "Saving record\n Load system settings\n GetDataConnection\n ");
}

// Each recorded text takes a 4-byte offset, its characters and a zero byte of the 8192-byte store.
struct StoreCase {
    const char* name;
    // Gives gtest the case's name to print instead of a dump of its bytes.
    friend void PrintTo(const StoreCase& c, std::ostream* out) { *out << c.name; }
    std::vector<std::size_t> lengths; // recorded in this order
    // One flag for each text: whether it is expected in the trace.
    std::vector<bool> kept;
};

class ContextTraceLimits : public ContextTraceTest,
                           public ::testing::WithParamInterface<StoreCase> {};

// Each text costs 4 + length + 1 bytes. 8187 uses 8192 exactly, while 8188 needs 8193 and is
// dropped. 8183 leaves 4 bytes, too few for an empty text, which needs 5; 8182 leaves exactly 5.
// With 4091, 4092 and 4091, the first takes 4096, the second needs 4097 of the 4096 left and is
// dropped, and the third fits.
TEST_P(ContextTraceLimits, KeepsATextOnlyWhenOffsetTextAndZeroByteFit) {
    const StoreCase& c = GetParam();
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < c.lengths.size(); ++i)
        texts.emplace_back(c.lengths[i], static_cast<char>('a' + i));
    for (const std::string& text : texts)
        RecordContext(text.c_str());

    std::string expected;
    // Walks the texts backwards because the trace lists the newest recorded first.
    for (std::size_t i = texts.size(); i-- > 0;)
        if (c.kept[i])
            expected += texts[i] + "\n ";
    EXPECT_EQ(TakeContextTrace(true).toStdString(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    StoreOf8192Bytes, ContextTraceLimits,
    ::testing::Values(
        StoreCase{"OneTextFillsTheStoreExactly", {8187}, {true}},
        StoreCase{"OneByteTooLong", {8188}, {false}},
        StoreCase{"TwoHalvesFillItExactly", {4091, 4091}, {true, true}},
        StoreCase{"FullStoreDropsEvenAnEmptyText", {8187, 0}, {true, false}},
        StoreCase{"FourBytesLeftDropsAnEmptyText", {8183, 0}, {true, false}},
        StoreCase{"FiveBytesLeftTakeAnEmptyText", {8182, 0}, {true, true}},
        StoreCase{"DroppedTextLeavesRoomForAShorterOne", {4091, 4092, 4091}, {true, false, true}}),
    test::CaseName());

TEST_F(ContextTraceTest, EmptyingMakesTheWholeStoreAvailableAgain) {
    const std::string full(8187, 'x');
    RecordContext(full.c_str());
    // Emptying frees all 8192 bytes, so a second text that fills the store exactly fits again.
    TakeContextTrace(true);
    RecordContext(full.c_str());
    EXPECT_EQ(TakeContextTrace(true).toStdString(), full + "\n ");
}

} // namespace
} // namespace quil
