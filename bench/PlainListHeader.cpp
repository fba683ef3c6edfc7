/*
 * Keeps one width per column by index and the display order as column numbers; a column is only
 * appended at the next free index or redefined in place.
 */
#include "PlainListHeader.h"

#include <algorithm>

namespace quil::bench {

void PlainListHeader::DefineColumn(int column, const QString&, int width) {
    // With 3 columns, column 3 appends and column 5 is ignored.
    if (column < 0 || column > ColumnCount())
        return;
    if (column == ColumnCount()) {
        widths_.push_back(width);
        order_.push_back(column);
    } else {
        widths_[std::size_t(column)] = width;
    }
}

void PlainListHeader::TruncateColumns(int count) {
    if (count >= ColumnCount())
        return;
    widths_.resize(std::size_t(std::max(count, 0)));
    // Drops every order entry naming a removed column; a negative count empties both vectors.
    std::erase_if(order_, [count](int shown) { return shown >= count; });
}

} // namespace quil::bench
