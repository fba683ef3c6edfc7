#pragma once

#include "filters_views/ListHeader.h"

#include <vector>

namespace quil::bench {

// The list's columns held in plain vectors, for a list that is never drawn.
class PlainListHeader : public ListHeader {
public:
    int ColumnCount() const override { return int(widths_.size()); }
    int Width(int column) const override { return widths_.at(std::size_t(column)); }
    // A list that is never drawn needs no room for its contents.
    int ContentWidth(int) const override { return 0; }
    std::vector<int> Order() const override { return order_; }
    void DefineColumn(int column, const QString& caption, int width) override;
    void TruncateColumns(int count) override;
    void SetOrder(const std::vector<int>& order) override { order_ = order; }
    void SetSortIndicator(int, bool) override {}

private:
    std::vector<int> widths_;
    std::vector<int> order_;
};

} // namespace quil::bench
