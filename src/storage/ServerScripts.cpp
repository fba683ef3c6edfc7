/*
 * Runs SQL scripts bundled as Qt resources on a server connection. Schema creation runs the table
 * script and then the search functions script, while the replacement runs only the second, as
 * compaction does.
 */
#include "ServerScripts.h"

#include "DbErrors.h"
#include "ServerConnection.h"

#include <QFile>

namespace quil::db {
namespace {

HRESULT RunScript(ServerConnection& server, const QString& resource) {
    QFile script(resource);
    if (!script.open(QIODevice::ReadOnly))
        return FailWithText(hr::Fail,
                            QStringLiteral("the server script %1 is missing").arg(resource));
    return server.ExecuteScript(script.readAll());
}

} // namespace

HRESULT CreateServerSchema(ServerConnection& server) {
    const HRESULT result = RunScript(server, QStringLiteral(":/sql/server.sql"));
    // A failed table script skips the functions script and keeps its own result.
    return Failed(result) ? result : ReplaceServerFunctions(server);
}

HRESULT ReplaceServerFunctions(ServerConnection& server) {
    return RunScript(server, QStringLiteral(":/sql/server-search.sql"));
}

} // namespace quil::db
