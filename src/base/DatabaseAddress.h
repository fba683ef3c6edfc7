#pragma once

#include <QString>

namespace quil {

// A database is named either by a file path or by a PostgreSQL connection URI
// ("postgresql://" or "postgres://", as libpq reads it). A server address is passed on as it
// was given: it is never made absolute, looked up on disk or given files beside it.

// True for a PostgreSQL connection URI; the scheme's case does not matter.
bool IsServerAddress(const QString& address);

// What may be shown or remembered: a server address without any password (neither the
// "user:password@" form nor a "password" parameter); a file path as it is.
QString DisplayAddress(const QString& address);

// The short name a title bar shows: the file's name, or "dbname on host" for a server.
QString ShortDatabaseName(const QString& address);

} // namespace quil
