#pragma once

#include "DbSession.h"
#include "ServerConnection.h"

#include <QString>
#include <vector>

namespace quil {

struct TableRows {
    QString table;
    qint64 rows = 0;
};

// Whether the server database holds no table yet (in the schema the session works in).
HRESULT IsEmptyServerDatabase(db::ServerConnection& server, bool& empty);

// Fills an empty server database from a database file of the current version: the server
// schema, then every row of every table with its ids, the counters moved past the highest id
// (or the file's own counter, where that is higher), and the row counts compared table by
// table. One transaction: after a failure the server database is as empty as before. The
// file is only read.
HRESULT TransferFileToServer(db::Session& file, db::ServerConnection& server,
                             std::vector<TableRows>* copied = nullptr);

} // namespace quil
