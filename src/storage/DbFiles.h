#pragma once

#include "base/HResult.h"

#include <QString>

namespace quil::db {

// Creates a new, empty database file; hr::DataSourceExists when something is at the path.
HRESULT CreateDatabaseFile(const QString& path);

// Writes a compacted copy of the source into the destination (which must not exist), syncs it
// to disk and checks its integrity; the source is left as it was.
HRESULT CompactDatabaseInto(const QString& source, const QString& destination);

} // namespace quil::db
