#pragma once

#include "base/HResult.h"

#include <QString>
#include <chrono>

struct sqlite3;

namespace quil::db {

// The limits of a query that holds a user's condition on a file, in force for the life of the
// object: no value longer than kConditionValueLimit, and no more of the engine's time than is
// left of ConditionTimeout() once `used` has been spent, as the server's statement timeout
// limits the same query there. The engine's own statements run without them: the previous
// length limit is restored at the end.
class SqliteConditionLimits {
public:
    using Clock = std::chrono::steady_clock;

    SqliteConditionLimits(sqlite3* handle, Clock::duration used);
    ~SqliteConditionLimits();
    SqliteConditionLimits(const SqliteConditionLimits&) = delete;
    SqliteConditionLimits& operator=(const SqliteConditionLimits&) = delete;

    // The engine's time since the limits came into force.
    Clock::duration Elapsed() const { return Clock::now() - start_; }
    // The result of a step the engine ended with `rc`: a query stopped by these limits is a
    // fault of its command text, said in words; any other failure as the engine reports it.
    HRESULT Failure(int rc, const QString& context) const;

private:
    static int Expired(void* limits);

    sqlite3* handle_;
    int previousLength_;
    Clock::time_point start_;
    Clock::time_point deadline_;
    bool expired_ = false;
};

} // namespace quil::db
