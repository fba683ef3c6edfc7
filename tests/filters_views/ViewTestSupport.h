#pragma once

#include "filters_views/ViewSettings.h"

#include <QStringList>

namespace quil::test {

// The sort keys as "column" or "column desc", empty slots as "-1".
inline QStringList KeysOf(const ViewSettings& view) {
    QStringList keys;
    for (const SortKey& key : view.sortKeys)
        keys << QString::number(key.column) + (key.descending ? QStringLiteral(" desc") : "");
    return keys;
}

// Every field of every column, one line per column.
inline QStringList ColumnsOf(const ViewSettings& view) {
    QStringList lines;
    for (const ViewColumn& c : view.columns)
        lines << QStringLiteral("%1|%2|w%3|o%4|s%5|%6|%7|v%8")
                     .arg(c.ColumnId)
                     .arg(c.Name)
                     .arg(c.Width)
                     .arg(c.ColumnOrder)
                     .arg(c.SortOrder)
                     .arg(c.Descending ? "desc" : "asc")
                     .arg(c.Invisible ? "hidden" : "shown")
                     .arg(c.ViewId);
    return lines;
}

inline SortKey Key(int column, bool descending = false) {
    return SortKey{column, descending};
}

} // namespace quil::test
