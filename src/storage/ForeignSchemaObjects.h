#pragma once

#include "DbSession.h"
#include "base/HResult.h"

#include <QString>
#include <vector>

namespace quil {

// One object of a database file's schema.
struct SchemaObject {
    QString kind; // table, view, index or trigger
    QString name;
    QString table; // the table an index or trigger belongs to; empty for the others
};

// The schema objects of an open database file that Quillon does not make itself: every table,
// view, index and trigger that the schema of a new database lacks (compared by kind and name,
// case aside), not counting the engine's own (sqlite_...). Sorted by kind, then name.
HRESULT FindForeignSchemaObjects(db::Session& file, std::vector<SchemaObject>& foreign);

} // namespace quil
