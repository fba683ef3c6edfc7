#pragma once

#include <QString>
#include <vector>

namespace quil {

// The list control's columns as the view logic sees them: captions, widths (0 = hidden) and
// the order array whose element k is the column shown at display position k. The list view
// implements it over its header; tests use a plain one.
class ListHeader {
public:
    virtual ~ListHeader() = default;
    virtual int ColumnCount() const = 0;
    virtual int Width(int column) const = 0;
    // The width the column's caption and the rows shown need to be read whole.
    virtual int ContentWidth(int column) const = 0;
    virtual std::vector<int> Order() const = 0;
    // Defines column i (appending it when i == ColumnCount()).
    virtual void DefineColumn(int column, const QString& caption, int width) = 0;
    // Deletes the columns from index `count` on.
    virtual void TruncateColumns(int count) = 0;
    virtual void SetOrder(const std::vector<int>& order) = 0;
    // Marks the column the list is sorted by, and which way; column -1 marks none.
    virtual void SetSortIndicator(int column, bool descending) = 0;
};

} // namespace quil
