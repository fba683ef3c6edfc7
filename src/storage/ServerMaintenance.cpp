/*
 * Reports the server database's size and compacts it. The size is queried through a session, and a
 * failure raises instead of returning. Compaction takes the maintenance lock, then opens its own
 * connection, replaces the search functions and runs VACUUM, with each step gated on the one
 * before.
 */
#include "ServerMaintenance.h"

#include "DbQuery.h"
#include "ServerMaintenanceLock.h"
#include "ServerScripts.h"
#include "base/ContextTrace.h"
#include "base/FailureReport.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/Result.h"
#include "base/UserPrompt.h"

#include <algorithm>

namespace quil {

std::uint32_t ServerDatabaseSize(db::Session& session) {
    ContextGuard context("getting the server database's size");
    qint64 size = 0;
    CHResult result = db::QueryInteger(
        session, QStringLiteral("SELECT pg_database_size(current_database())"), size);
    result.Check();
    // The clamp fits the size into 32 bits: 5,000,000,000 bytes gives 4294967295, and a negative
    // value gives 0.
    return std::uint32_t(std::clamp<qint64>(size, 0, UINT32_MAX));
}

std::uint32_t ServerDatabaseSize(const QString& address) {
    db::Session session;
    CHResult opened = session.Open(address);
    opened.Check();
    return ServerDatabaseSize(session);
}

bool CompactServerDatabase(const QString& address, bool full) {
    ContextGuard context("compacting the server database");
    ServerMaintenanceLock lock;
    // An empty lock message means the lock's own error record explains the failure, so that is
    // reported. Otherwise the user is shown who is connected.
    if (!lock.Lock(address)) {
        if (lock.LockMessage().isEmpty())
            ReportDbFailure(hr::Fail, QStringLiteral("locking the server database"));
        else
            Prompt().MessageBox(FormatMessage(msg::DatabaseLocked, lock.LockMessage()), mb::Ok);
        return false;
    }
    db::ServerConnection server;
    HRESULT result = server.Open(address, db::ServerConnection::Presence::None);
    // A database made by an older program gets this program's search with its compaction.
    if (Succeeded(result))
        result = db::ReplaceServerFunctions(server);
    if (Succeeded(result))
        result = server.ExecuteScript(full ? "VACUUM (FULL, ANALYZE)" : "VACUUM (ANALYZE)");
    if (Failed(result)) {
        ReportDbFailure(result, QStringLiteral("compacting the server database"));
        return false;
    }
    return true;
}

} // namespace quil
