/*
 * Stores a description under the application's title as the thread's last error record, then
 * returns the given result unchanged.
 */
#include "DbErrors.h"

#include "base/ErrorRecord.h"
#include "base/MessageIds.h"
#include "base/Messages.h"

namespace quil::db {

HRESULT FailWithText(HRESULT result, const QString& description) {
    SetLastErrorRecord({MessageText(msg::ApplicationTitle), description, QString(), 0, QString()});
    return result;
}

} // namespace quil::db
