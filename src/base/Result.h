#pragma once

#include "base/HResult.h"

#include <cerrno>
#include <cstddef>
#include <exception>
#include <stdexcept>
#include <type_traits>

namespace quil {

class CBaseResult {
protected:
    bool checked_ = true;
};

// How a holder decides that its value is a failure, and what it keeps for the report.
template <typename T> struct ResultTraits;

template <> struct ResultTraits<HRESULT> {
    static bool IsFailure(HRESULT value) { return Failed(value); }
};
template <> struct ResultTraits<bool> {
    static bool IsFailure(bool value) { return !value; }
};

// Holds the result of an engine or system call. A failure nobody looked at throws when the
// next result is assigned or at the end of the holder's scope, so it can never pass unseen;
// it never throws while another exception is propagating. A holder returned from a function
// must be looked at too: dropping it does not compile (see IgnoreBecause).
template <typename T> class [[nodiscard]] CResult : public CBaseResult {
public:
    CResult() = default;
    CResult(T value) // NOLINT: holders take raw results
        : value_(value), errorCode_(ErrorCodeOf(value)) {
        checked_ = false;
    }
    // Only the exact result type: an engine code in the boolean holder, or a number or a
    // boolean in the engine holder, would turn successes into failures and back.
    template <typename U> CResult(U) = delete;
    CResult(const CResult& other) = default;
    CResult& operator=(const CResult& other) = default;

    ~CResult() noexcept(false) {
        if (!checked_ && std::uncaught_exceptions() == 0)
            Check();
    }

    template <typename U> CResult& operator=(U) = delete;
    CResult& operator=(T value) {
        if (!checked_)
            Check();
        value_ = value;
        errorCode_ = ErrorCodeOf(value);
        checked_ = false;
        return *this;
    }

    // Marks the value seen and throws a copy of the holder when it is a failure.
    void Check() {
        checked_ = true;
        if (ResultTraits<T>::IsFailure(value_))
            throw CResult(*this);
    }

    // Reads the value for a caller that handles failures itself.
    T Value() {
        checked_ = true;
        return value_;
    }

    bool Is(T code) {
        if (value_ == code) {
            checked_ = true;
            return true;
        }
        return false;
    }

    bool IsFailure() const { return ResultTraits<T>::IsFailure(value_); }
    bool IsChecked() const { return checked_; }
    // The system error code (errno) of the failed call: read when its result was given to the
    // holder, before later calls could change it. 0 for successes and engine results.
    int ErrorCode() const { return errorCode_; }
    T RawValue() const { return value_; }

    // Marks the holder handled, as catch blocks do before reporting it.
    void MarkHandled() { checked_ = true; }

    // Drops the result on purpose, failure or not, and reports nothing. The reason, a text
    // that cannot be left empty, tells the reader why a failure does not matter at that call.
    template <std::size_t N> void IgnoreBecause([[maybe_unused]] const char (&reason)[N]) {
        static_assert(N > 1, "say why the result may be ignored");
        checked_ = true;
    }

private:
    // A failed system call leaves its code in errno only until the next call; a holder keeps
    // it from the moment it receives the result.
    static int ErrorCodeOf(T value) {
        if constexpr (std::is_same_v<T, HRESULT>)
            return 0;
        else
            return ResultTraits<T>::IsFailure(value) ? errno : 0;
    }

    T value_{};
    int errorCode_ = 0;
};

using CHResult = CResult<HRESULT>;
using CBResult = CResult<bool>;

// The database could not be reached; carries the last connection result, or LockedResult.
class database_unavailable : public std::runtime_error {
public:
    explicit database_unavailable(HRESULT lastResult)
        : std::runtime_error("database unavailable"), lastResult_(lastResult) {}
    HRESULT LastResult() const { return lastResult_; }

private:
    HRESULT lastResult_;
};

} // namespace quil
