#include "DbErrors.h"

#include "base/ErrorRecord.h"

namespace quil::db {

HRESULT FailWithText(HRESULT result, const QString& description) {
    SetLastErrorRecord({QStringLiteral("Quillon"), description, QString(), 0, QString()});
    return result;
}

} // namespace quil::db
