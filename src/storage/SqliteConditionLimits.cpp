/*
 * Holds a user's condition to a length cap and a time budget while the object lives. The
 * constructor lowers the engine's length limit, keeping the old one, and installs a progress
 * handler that interrupts the statement at the deadline. The destructor puts both back, and
 * Failure words the faults these limits cause.
 */
#include "SqliteConditionLimits.h"

#include "DbErrors.h"
#include "SqliteSupport.h"
#include "UserCondition.h"

#include <sqlite3.h>

namespace quil::db {
namespace {

// Virtual machine instructions between two looks at the clock: a few microseconds.
constexpr int kInstructionsBetweenChecks = 1000;

} // namespace

// The deadline counts only what remains: with a 5 s timeout and 4.2 s already spent by earlier
// calls, this call gets 0.8 s.
SqliteConditionLimits::SqliteConditionLimits(sqlite3* handle, Clock::duration used)
    : handle_(handle),
      previousLength_(sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, kConditionValueLimit)),
      start_(Clock::now()), deadline_(start_ + ConditionTimeout() - used) {
    sqlite3_progress_handler(handle_, kInstructionsBetweenChecks, Expired, this);
}

SqliteConditionLimits::~SqliteConditionLimits() {
    sqlite3_progress_handler(handle_, 0, nullptr, nullptr);
    sqlite3_limit(handle_, SQLITE_LIMIT_LENGTH, previousLength_);
}

int SqliteConditionLimits::Expired(void* limits) {
    auto* self = static_cast<SqliteConditionLimits*>(limits);
    // The flag is remembered so Failure can tell an interrupt from this deadline apart from one
    // raised elsewhere, such as by SqliteConnection::Interrupt.
    self->expired_ = Clock::now() >= self->deadline_;
    return self->expired_ ? 1 : 0;
}

HRESULT SqliteConditionLimits::Failure(int rc, const QString& context) const {
    // The low byte is the primary code, so extended result codes still match the checks below.
    const int primary = rc & 0xFF;
    if (primary == SQLITE_INTERRUPT && expired_)
        return FailWithText(
            hr::CommandTextError,
            QStringLiteral("the query ran longer than %1 seconds, the limit for a filter, and "
                           "was stopped")
                .arg(double(ConditionTimeout().count()) / 1000.0));
    if (primary == SQLITE_TOOBIG)
        return FailWithText(hr::CommandTextError,
                            QStringLiteral("the query built or read a value longer than %1 "
                                           "bytes, the limit for a filter, and was stopped")
                                .arg(kConditionValueLimit));
    return FailWith(handle_, rc, false, context);
}

} // namespace quil::db
