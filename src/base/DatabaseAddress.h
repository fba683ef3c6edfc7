#pragma once

#include <QString>

namespace quil {

// A database is named by a file path or by a PostgreSQL connection URI.
bool IsServerAddress(const QString& address);

} // namespace quil
