/*
 * Tests two result holders. CHResult keeps an engine HRESULT and throws itself if a failure is
 * left unchecked when it is destroyed or overwritten; Check, Value, a matching Is and
 * IgnoreBecause all count as checking it. CBResult keeps a system call's boolean together with the
 * errno of the moment it was given. The static asserts fix which raw types each holder accepts.
 * The last test treats database_unavailable as a std::runtime_error that carries a result.
 */
#include "base/Result.h"
#include "base/HResult.h"
#include "support/QtPrinters.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <stdexcept>
#include <type_traits>

namespace quil {
namespace {

// ---- engine results ---------------------------------------------------------------------

TEST(CHResultTest, UncheckedFailureThrowsAtTheEndOfItsScope) {
    // The throw comes from the holder's destructor at the closing brace; reaching the ADD_FAILURE
    // below means nothing was thrown.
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
    // LockedResult sits among the success codes, so an unchecked holder of it is destroyed without
    // throwing.
    for (const HRESULT code : {hr::Ok, hr::False, hr::EndOfRowset, LockedResult}) {
        SCOPED_TRACE(code);
        EXPECT_NO_THROW({ CHResult unchecked = code; });
        EXPECT_NO_THROW({
            CHResult checked = code;
            checked.Check();
        });
        // Overwriting a success hides no failure, so the assignment does not throw either.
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
        // After Check throws, the holder counts as checked, so its destructor at the end of the
        // loop body does not throw a second time.
        EXPECT_TRUE(result.IsChecked()) << "one failure throws once";
    }
}

// Holds an ignored failure; destroyed while another exception passes.
struct IgnoresAFailure {
    CHResult result = hr::Fail;
};

// The holder's destructor runs during unwinding, where a second throw would end the program
// through std::terminate; reaching the catch shows the holder stays quiet.
TEST(CHResultTest, NeverThrowsWhileAnotherExceptionPropagates) {
    try {
        IgnoresAFailure holder;
        throw std::runtime_error("the first failure");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the first failure");
    }
}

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

// Is with a different code does not count as checking, so the failure is thrown when the block
// ends and EXPECT_THROW catches it.
TEST(CHResultTest, OtherCodeLeavesItUnchecked) {
    EXPECT_THROW(
        {
            CHResult result = hr::DataSourceExists;
            EXPECT_FALSE(result.Is(hr::RowChangedByOtherUser));
        },
        CHResult);
}

TEST(CHResultTest, AssigningOverAnUncheckedFailureThrowsIt) {
    CHResult result = hr::IntegrityViolation;
    try {
        // The assignment itself throws the unchecked failure it would overwrite, so the line after
        // it is never reached.
        result = hr::Ok;
        ADD_FAILURE() << "the first failure was overwritten unseen";
    } catch (CHResult& thrown) {
        EXPECT_EQ(thrown.RawValue(), hr::IntegrityViolation);
    }
}

TEST(CHResultTest, AssigningOverACheckedFailureHoldsTheNewValueUnchecked) {
    CHResult result = hr::Fail;
    EXPECT_EQ(result.Value(), hr::Fail);
    // Value checked hr::Fail, so the assignment does not throw; the new failure starts unchecked
    // and is checked again by Value before the test ends.
    EXPECT_NO_THROW(result = hr::CommandTextError);
    EXPECT_FALSE(result.IsChecked());
    EXPECT_EQ(result.Value(), hr::CommandTextError);
}

// ---- system-call results ----------------------------------------------------------------

TEST(CBResultTest, FalseIsAFailureTrueASuccess) {
    EXPECT_NO_THROW({ CBResult ok = true; });
    // A holder given false is an unchecked failure, thrown when its block ends.
    EXPECT_THROW({ CBResult failed = false; }, CBResult);
}

// Each holder takes only its own kind of result: an engine code in the boolean holder (or a
// number, or a boolean in the engine holder) would silently turn success into failure.
static_assert(std::is_constructible_v<CHResult, HRESULT>);
static_assert(std::is_constructible_v<CBResult, bool>);
// An HRESULT or int would otherwise turn into bool, and a bool into an HRESULT, giving the wrong
// holder's meaning to the value.
static_assert(!std::is_constructible_v<CBResult, HRESULT>);
static_assert(!std::is_constructible_v<CBResult, int>);
static_assert(!std::is_constructible_v<CHResult, bool>);
static_assert(!std::is_constructible_v<CHResult, int>);
static_assert(!std::is_constructible_v<CHResult, long>);
static_assert(!std::is_assignable_v<CBResult&, HRESULT>);
static_assert(!std::is_assignable_v<CHResult&, bool>);
static_assert(!std::is_convertible_v<HRESULT, int>);
static_assert(!std::is_convertible_v<int, HRESULT>);

// The failed call leaves its code in errno; calls made before the check (Qt's among them)
// overwrite it. The holder reports the code of the call whose result it was given.
TEST(CBResultTest, FailureCarriesTheErrorCodeOfItsOwnCallNotOfLaterCalls) {
    errno = EACCES; // the call that failed
    CBResult written = false;
    errno = ENOENT; // a later call, before anybody looked
    try {
        written.Check();
        ADD_FAILURE() << "no exception";
    } catch (CBResult& thrown) {
        EXPECT_EQ(thrown.ErrorCode(), EACCES);
    }
    // The holder still reports EACCES after the throw, the errno of its construction, not the
    // ENOENT set afterwards.
    EXPECT_EQ(written.ErrorCode(), EACCES);
}

TEST(CBResultTest, AssignedFailureCarriesTheErrorCodeOfItsOwnCall) {
    errno = EEXIST;
    CBResult made = true;
    made.Check();
    EXPECT_EQ(made.ErrorCode(), 0) << "a success carries no code, whatever errno held";

    errno = EACCES; // the second call failed
    // Assigning false captures errno at that moment, EACCES; clearing errno on the next line does
    // not change what the holder reports.
    made = false;
    errno = 0;
    try {
        made.Check();
        ADD_FAILURE() << "no exception";
    } catch (CBResult& thrown) {
        EXPECT_EQ(thrown.ErrorCode(), EACCES);
    }

    errno = ENOSPC; // a third call succeeded, after the failure was seen
    made = true;
    EXPECT_EQ(made.ErrorCode(), 0) << "the earlier failure's code does not stay";
}

TEST(CBResultTest, IgnoredFailureCarriesTheErrorCodeToo) {
    try {
        errno = ENOENT;
        // The destructor at the end of the try block throws with ENOENT, although errno is 0 by
        // then.
        CBResult removed = false;
        errno = 0;
    } catch (CBResult& thrown) {
        EXPECT_EQ(thrown.ErrorCode(), ENOENT);
        return;
    }
    ADD_FAILURE() << "an ignored failure went unnoticed";
}

// ---- results dropped on purpose -----------------------------------------------------------

CHResult FailedCall() {
    return hr::Fail;
}

TEST(ResultIgnoredOnPurposeTest, IsNeverThrown) {
    for (const HRESULT code : {hr::Fail, hr::Ok}) {
        SCOPED_TRACE(code);
        EXPECT_NO_THROW({
            CHResult result = code;
            result.IgnoreBecause("the test drops it");
            EXPECT_TRUE(result.IsChecked());
        });
    }
    // IgnoreBecause marks this returned temporary checked, so its destructor does not throw.
    EXPECT_NO_THROW(FailedCall().IgnoreBecause("the test drops the returned holder"));
    // A fresh temporary from the same call, checked with Check, still throws.
    EXPECT_THROW(FailedCall().Check(), CHResult) << "only the ignored holder is let go";
}

// ---- the unreachable database -----------------------------------------------------------

TEST(DatabaseUnavailableTest, IsAStandardRuntimeErrorCarryingTheLastResult) {
    try {
        // LastResult hands back the code given to the constructor.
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
