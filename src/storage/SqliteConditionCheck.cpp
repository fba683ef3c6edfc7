#include "SqliteConditionCheck.h"

#include "SqliteSupport.h"
#include "base/ErrorRecord.h"

#include <sqlite3.h>

namespace quil::db {
namespace {

// The engine's table-valued functions: read like tables, they run code of their own.
bool IsTableFunction(const char* table) {
    if (!table)
        return false;
    const QByteArray name = QByteArray(table).toLower();
    return name.startsWith("pragma_") || name == "json_each" || name == "json_tree" ||
           name == "dbstat" || name == "sqlite_stmt" || name == "sqlite_dbpage";
}

// Calls only what a condition may and does not recurse; remembers the first refusal's
// reason. Whether the condition only reads is the read-only authorizer's concern when the
// query that holds it is prepared: the probe is never run. (Letting the rest pass lets the
// engine set up a table-valued function, whose read then names it.)
int AllowConditionCallsOnly(void* reason, int action, const char* first, const char* second,
                            const char*, const char*) {
    QString& refusal = *static_cast<QString*>(reason);
    const auto refuse = [&refusal](const QString& why) {
        if (refusal.isEmpty())
            refusal = why;
        return SQLITE_DENY;
    };
    switch (action) {
    case SQLITE_READ:
        return IsTableFunction(first) ? refuse(ForbiddenFunctionReason(QString::fromUtf8(first)))
                                      : SQLITE_OK;
    case SQLITE_FUNCTION:
        return ConditionMayCall(QString::fromUtf8(second))
                   ? SQLITE_OK
                   : refuse(ForbiddenFunctionReason(QString::fromUtf8(second)));
    case SQLITE_RECURSIVE:
        return refuse(RecursionReason());
    default:
        return SQLITE_OK;
    }
}

} // namespace

HRESULT CheckSqliteCondition(sqlite3* handle, const UserCondition& condition) {
    QString refusal;
    Statement probe;
    sqlite3_set_authorizer(handle, AllowConditionCallsOnly, &refusal);
    const HRESULT prepared =
        Prepare(handle,
                QStringLiteral("SELECT 1 FROM ") + condition.rows + QStringLiteral(" WHERE (") +
                    condition.text + QLatin1Char(')'),
                probe.Out());
    sqlite3_set_authorizer(handle, nullptr, nullptr);
    if (!refusal.isEmpty())
        return RefuseCondition(refusal);
    // Any other fault is the query's own: preparing it reports that in the query's words.
    if (Failed(prepared))
        ClearLastErrorRecord();
    return hr::Ok;
}

} // namespace quil::db
