#pragma once

#include "DbSession.h"

#include <QString>
#include <vector>

namespace quil::db {

// How a generic editor shows and writes a column's values.
enum class ColumnKind { Integer, Boolean, Text, Other };

struct TableColumn {
    QString name;
    QString declaredType;
    ColumnKind kind = ColumnKind::Other;
    // Characters a value may hold: a text's declared width, the digits of a 32-bit number for
    // an integer; 0 when the type sets no limit.
    int size = 0;
    // False for the counter that numbers the rows (the table's INTEGER PRIMARY KEY).
    bool writable = true;
};

// The columns of a table in table order, as its schema declares them. A table that does not
// exist is a failure.
HRESULT ReadTableColumns(Session& session, const QString& table, std::vector<TableColumn>& columns);

// What a declared type ("int", "bit", "varchar(50)", "TEXT(50)", "datetime", ...) means for
// the editor: the kind, and the size in characters for that kind.
ColumnKind KindOfDeclaredType(const QString& declaredType);
int SizeOfDeclaredType(const QString& declaredType, ColumnKind kind);

} // namespace quil::db
