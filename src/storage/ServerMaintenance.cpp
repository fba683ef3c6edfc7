#include "ServerMaintenance.h"

#include "ServerMaintenanceLock.h"
#include "base/ContextTrace.h"
#include "base/FailureReport.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/Result.h"
#include "base/UserPrompt.h"

#include <algorithm>

namespace quil {

std::uint32_t ServerDatabaseSize(const QString& address) {
    ContextGuard context("getting the server database's size");
    db::ServerConnection server;
    CHResult result = server.Open(address, db::ServerConnection::Presence::None);
    result.Check();
    std::unique_ptr<db::Cursor> size;
    result = server.OpenCursor(QStringLiteral("SELECT pg_database_size(current_database())"), {},
                               false, size);
    result.Check();
    result = size->MoveNext();
    result.Check();
    return std::uint32_t(std::clamp<qint64>(size->Integer(0), 0, UINT32_MAX));
}

bool CompactServerDatabase(const QString& address, bool full) {
    ContextGuard context("compacting the server database");
    ServerMaintenanceLock lock;
    if (!lock.Lock(address)) {
        if (lock.LockMessage().isEmpty())
            ReportDbFailure(hr::Fail, QStringLiteral("locking the server database"));
        else
            Prompt().MessageBox(FormatMessage(msg::DatabaseLocked, lock.LockMessage()), mb::Ok);
        return false;
    }
    db::ServerConnection server;
    HRESULT result = server.Open(address, db::ServerConnection::Presence::None);
    if (Succeeded(result))
        result = server.ExecuteScript(full ? "VACUUM (FULL, ANALYZE)" : "VACUUM (ANALYZE)");
    if (Failed(result)) {
        ReportDbFailure(result, QStringLiteral("compacting the server database"));
        return false;
    }
    return true;
}

} // namespace quil
