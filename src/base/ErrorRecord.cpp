/*
 * Holds at most one engine error record per thread; setting replaces it, and taking it leaves
 * none.
 */
#include "base/ErrorRecord.h"

namespace quil {
namespace {
thread_local std::optional<ErrorRecord> lastRecord;
} // namespace

void SetLastErrorRecord(ErrorRecord record) {
    lastRecord = std::move(record);
}

void ClearLastErrorRecord() {
    lastRecord.reset();
}

std::optional<ErrorRecord> TakeLastErrorRecord() {
    std::optional<ErrorRecord> taken = std::move(lastRecord);
    lastRecord.reset();
    return taken;
}

} // namespace quil
