#pragma once

#include "FileAttributes.h"
#include "base/HResult.h"

#include <QString>

namespace quil::db {

// Creates a new, empty database file; hr::DataSourceExists when something is at the path, a
// link too. It allows what the umask allows of read and write for everybody, as any file the
// user makes, or, given the attributes of a database it replaces, what that one allowed.
HRESULT CreateDatabaseFile(const QString& path, const FileAttributes* replaced = nullptr);

// Writes a compacted copy of the source into the destination, which must not exist or be an
// empty file, and checks its integrity; the source is left as it was.
HRESULT CompactDatabaseInto(const QString& source, const QString& destination);

} // namespace quil::db
