#pragma once

#include "DbSession.h"

#include <QString>
#include <cstdint>

namespace quil {

// The size of the server database as the server reports it, in the settings' 32-bit field: a
// database past 4 GB counts as 4 GB. A server that cannot be asked raises. Asked through an
// open session where there is one, else through a session of its own.
std::uint32_t ServerDatabaseSize(db::Session& session);
std::uint32_t ServerDatabaseSize(const QString& address);

// Compacts a server database under its maintenance lock: VACUUM (ANALYZE), or VACUUM FULL when
// full (the growth rule asks for it). The server's own backups replace the file's numbered
// copies. Failures (somebody connected, the server refusing) are reported to the user.
bool CompactServerDatabase(const QString& address, bool full);

} // namespace quil
