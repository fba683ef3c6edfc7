#pragma once

#include "filters_views/ListHeader.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>

namespace quil::test {

// A list header held in plain vectors; it refuses what the real header cannot do.
class FakeListHeader : public ListHeader {
public:
    struct Column {
        QString caption;
        int width = 0;
    };

    int ColumnCount() const override { return int(columns.size()); }
    int Width(int column) const override { return columns.at(std::size_t(column)).width; }
    // What a test says the column's contents need; nothing unless it says.
    int ContentWidth(int column) const override {
        return std::size_t(column) < contentWidths.size() ? contentWidths[std::size_t(column)] : 0;
    }
    std::vector<int> Order() const override { return order; }

    void DefineColumn(int column, const QString& caption, int width) override {
        if (column < 0 || column > ColumnCount()) {
            ADD_FAILURE() << "column " << column << " defined beside " << ColumnCount();
            return;
        }
        if (column == ColumnCount()) {
            columns.push_back({caption, width});
            order.push_back(column);
        } else {
            columns[std::size_t(column)] = {caption, width};
        }
    }
    // Deleted columns leave the order array; the rest keep their relative places.
    void TruncateColumns(int count) override {
        if (count >= ColumnCount())
            return;
        columns.resize(std::size_t(count));
        order.erase(std::remove_if(order.begin(), order.end(),
                                   [count](int shown) { return shown >= count; }),
                    order.end());
    }
    void SetOrder(const std::vector<int>& newOrder) override {
        std::vector<int> sorted = newOrder;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> expected(columns.size());
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(sorted, expected) << "the order must name every column once";
        order = newOrder;
    }

    void SetSortIndicator(int column, bool descending) override {
        sortColumn = column;
        sortDescending = descending;
    }

    // Builds a header of the given widths in natural order.
    static FakeListHeader WithWidths(const std::vector<int>& widths) {
        FakeListHeader header;
        for (int width : widths)
            header.DefineColumn(header.ColumnCount(), QStringLiteral("c"), width);
        return header;
    }

    // The captions from left to right as the user sees them.
    QStringList DisplayedCaptions() const {
        QStringList shown;
        for (int column : order)
            shown << columns.at(std::size_t(column)).caption;
        return shown;
    }

    std::vector<Column> columns;
    std::vector<int> order;
    std::vector<int> contentWidths;
    int sortColumn = -2; // -2: never marked, -1: marked as sorted by nothing
    bool sortDescending = false;
};

} // namespace quil::test
