/*
 * Tests the result holders. CHResult keeps an engine result and throws itself if a failure is
 * never checked. CBResult and CResult treat zero as failure and carry errno as it stands at the
 * moment of the check. database_unavailable is a runtime_error that keeps the last result.
 */
#include "storage/Result.h"
#include "storage/HResult.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <stdexcept>

namespace quil {
namespace {

// ---- engine results ---------------------------------------------------------------------

TEST(CHResultTest, UncheckedFailureThrowsAtTheEndOfItsScope) {
    // The holder's destructor at the end of the block throws the holder itself, which is caught
    // here.
    try {
        CHResult result = hr::RowChangedByOtherUser;
        (void)result;
    } catch (CHResult& thrown) {
        EXPECT_EQ(thrown.RawValue(), hr::RowChangedByOtherUser);
        return;
    }
    ADD_FAILURE() << "an ignored failure went unnoticed";
}

TEST(CHResultTest, SuccessCodesNeverThrow) {
    // LockedResult counts as success together with the ordinary success codes. Ignoring, checking
    // or overwriting any of them never throws.
    for (const HRESULT code : {hr::Ok, hr::False, hr::EndOfRowset, LockedResult}) {
        SCOPED_TRACE(code);
        EXPECT_NO_THROW({ CHResult unchecked = code; });
        EXPECT_NO_THROW({
            CHResult checked = code;
            checked.Check();
        });
        EXPECT_NO_THROW({
            CHResult reassigned = code;
            reassigned = hr::Ok;
        });
    }
}

TEST(CHResultTest, CheckThrowsOnlyForNegativeValues) {
    for (const HRESULT code : {hr::Fail, hr::CommandTextError, hr::IntegrityViolation}) {
        SCOPED_TRACE(code);
        CHResult result = code;
        EXPECT_THROW(result.Check(), CHResult);
        // Check marks the result as checked before it throws, so the destructor does not throw it
        // a second time.
        EXPECT_TRUE(result.IsChecked()) << "one failure throws once";
    }
}

// Holds an ignored failure; destroyed while another exception passes.
struct IgnoresAFailure {
    CHResult result = hr::Fail;
};

// The destructor must not throw during unwinding, or std::terminate would end the whole test
// program.
TEST(CHResultTest, NeverThrowsWhileAnotherExceptionPropagates) {
    try {
        IgnoresAFailure holder;
        throw std::runtime_error("the first failure");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the first failure");
    }
}

// Reading Value counts as a check, so the failure passes the end of its scope silently.
TEST(CHResultTest, ReadingTheValueMarksItChecked) {
    EXPECT_NO_THROW({
        CHResult result = hr::Fail;
        EXPECT_EQ(result.Value(), hr::Fail);
    });
}

TEST(CHResultTest, MatchingCodeMarksItChecked) {
    EXPECT_NO_THROW({
        CHResult result = hr::DataSourceExists;
        EXPECT_TRUE(result.Is(hr::DataSourceExists));
    });
}

// Is with a different code does not count as a check, so the destructor still throws at the end of
// the block.
TEST(CHResultTest, OtherCodeLeavesItUnchecked) {
    EXPECT_THROW(
        {
            CHResult result = hr::DataSourceExists;
            EXPECT_FALSE(result.Is(hr::RowChangedByOtherUser));
        },
        CHResult);
}

// Assignment throws the earlier unchecked failure, so IntegrityViolation surfaces and not the new
// Ok.
TEST(CHResultTest, AssigningOverAnUncheckedFailureThrowsIt) {
    CHResult result = hr::IntegrityViolation;
    try {
        result = hr::Ok;
        ADD_FAILURE() << "the first failure was overwritten unseen";
    } catch (CHResult& thrown) {
        EXPECT_EQ(thrown.RawValue(), hr::IntegrityViolation);
    }
}

// Once the old failure is checked, assignment keeps the new code and it must be checked again.
TEST(CHResultTest, AssigningOverACheckedFailureHoldsTheNewValueUnchecked) {
    CHResult result = hr::Fail;
    EXPECT_EQ(result.Value(), hr::Fail);
    EXPECT_NO_THROW(result = hr::CommandTextError);
    EXPECT_FALSE(result.IsChecked());
    EXPECT_EQ(result.Value(), hr::CommandTextError);
}

// ---- system-call results ----------------------------------------------------------------

TEST(CBResultTest, ZeroIsAFailureAnyOtherValueASuccess) {
    // Only zero fails, so -1 counts as success here.
    for (const int value : {1, -1, 42}) {
        SCOPED_TRACE(value);
        EXPECT_NO_THROW({ CBResult ok = value; });
    }
    EXPECT_THROW({ CBResult failed = 0; }, CBResult);
    EXPECT_THROW({ CResult<unsigned int> failed = 0u; }, CResult<unsigned int>);
    EXPECT_NO_THROW({ CResult<unsigned int> ok = 7u; });
}

// errno is set after the holder is made, yet EACCES is reported, so the code is read at Check
// time.
TEST(CBResultTest, FailureCarriesTheErrorCodeOfTheMomentOfTheCheck) {
    errno = 0;
    CBResult written = 0;
    errno = EACCES; // the call that failed set it after the holder was made
    try {
        written.Check();
        ADD_FAILURE() << "no exception";
    } catch (CBResult& thrown) {
        EXPECT_EQ(thrown.ErrorCode(), EACCES);
    }
}

// An unchecked failure reads errno when its destructor throws at the end of the scope, and picks
// up the ENOENT set after construction.
TEST(CBResultTest, IgnoredFailureCarriesTheErrorCodeToo) {
    try {
        CBResult removed = 0;
        errno = ENOENT;
    } catch (CBResult& thrown) {
        EXPECT_EQ(thrown.ErrorCode(), ENOENT);
        return;
    }
    ADD_FAILURE() << "an ignored failure went unnoticed";
}

// ---- the unreachable database -----------------------------------------------------------

TEST(DatabaseUnavailableTest, IsAStandardRuntimeErrorCarryingTheLastResult) {
    // Caught as a plain runtime_error, it still gives its fixed text and, after a dynamic_cast,
    // the result it was built with.
    try {
        throw database_unavailable(LockedResult);
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "database unavailable");
        const auto* unavailable = dynamic_cast<const database_unavailable*>(&e);
        ASSERT_NE(unavailable, nullptr);
        EXPECT_EQ(unavailable->LastResult(), LockedResult);
    }
}

} // namespace
} // namespace quil
