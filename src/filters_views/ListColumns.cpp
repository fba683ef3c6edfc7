#include "ListColumns.h"

#include "ListHeader.h"
#include "ViewSettings.h"

#include <algorithm>
#include <iterator>
#include <numeric>

namespace quil {
namespace {

struct FallbackColumn {
    const char* caption;
    int width;
};

// The list's layout when no view could be loaded at all.
constexpr FallbackColumn kFallbackColumns[] = {
    {"_Id_", 80},      {"Status", 100},   {"Subject", 250},   {"To", 100},    {"From", 100},
    {"Priority", 150}, {"Severity", 150}, {"Component", 190}, {"Found", 100}, {"Fixed", 100},
};
constexpr int kFallbackCount = int(std::size(kFallbackColumns));

// A column made visible that had no width would stay invisible without this one.
constexpr int kShownWidth = 20;
// The widest a column grows to show its contents: a subject or a description stays readable
// without pushing the other columns out of sight.
constexpr int kWidestFit = 320;

std::vector<int> IdentityOrder(int count) {
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    return order;
}

// The header can only show an order that names each of its columns exactly once; a stored
// order that does not (a damaged view) gives way to the natural one.
bool IsPermutation(const std::vector<int>& order) {
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    return sorted == IdentityOrder(int(order.size()));
}

void SetupFallbackColumns(ListHeader& header) {
    for (int i = 0; i < kFallbackCount; ++i)
        header.DefineColumn(i, QString::fromLatin1(kFallbackColumns[i].caption),
                            kFallbackColumns[i].width);
    header.TruncateColumns(kFallbackCount);
    header.SetOrder(IdentityOrder(kFallbackCount));
}

// Records for list columns the view has none for. When the view was empty the list shows the
// built-in layout, whose captions then name the new records.
void ExtendRecords(ViewSettings& view, int count) {
    const bool fromFallback = view.columns.empty();
    for (int i = int(view.columns.size()); i < count; ++i) {
        ViewColumn added;
        added.ColumnId = i;
        added.ViewId = view.viewId;
        if (fromFallback && i < kFallbackCount)
            added.Name = QString::fromLatin1(kFallbackColumns[i].caption);
        view.columns.push_back(added);
    }
}

} // namespace

void SetupListColumns(const ViewSettings& view, ListHeader& header) {
    header.TruncateColumns(1);
    if (view.columns.empty()) {
        SetupFallbackColumns(header);
        return;
    }
    // Position and column id agree for every stored view: records are read ordered by id.
    std::vector<int> order;
    order.reserve(view.columns.size());
    for (std::size_t position = 0; position < view.columns.size(); ++position) {
        const ViewColumn& column = view.columns[position];
        header.DefineColumn(int(position), column.Name, column.Invisible ? 0 : column.Width);
        order.push_back(column.ColumnOrder);
    }
    header.TruncateColumns(int(view.columns.size()));
    header.SetOrder(IsPermutation(order) ? order : IdentityOrder(int(order.size())));
}

void FitColumnsToContents(ViewSettings& view, ListHeader& header) {
    const int count = std::min(header.ColumnCount(), int(view.columns.size()));
    for (int i = 0; i < count; ++i) {
        ViewColumn& column = view.columns[static_cast<std::size_t>(i)];
        const int width = header.Width(i);
        if (width <= 0 || column.Invisible)
            continue;
        const int fitted = std::max(width, std::min(header.ContentWidth(i), kWidestFit));
        if (fitted == width)
            continue;
        header.DefineColumn(i, column.Name, fitted);
        column.Width = fitted;
    }
}

std::vector<int> ShownColumns(const ListHeader& header) {
    std::vector<int> shown;
    for (int column = 0; column < header.ColumnCount(); ++column)
        if (header.Width(column) > 0)
            shown.push_back(column);
    return shown;
}

void ShowSortIndicator(const ViewSettings& view, ListHeader& header, bool engineSortsLongTexts) {
    const std::optional<SortKey> leading = LeadingSortKey(view, engineSortsLongTexts);
    header.SetSortIndicator(leading ? leading->column : -1, leading && leading->descending);
}

bool ReadBackListColumns(ViewSettings& view, const ListHeader& header) {
    const int count = header.ColumnCount();
    bool changed = count != int(view.columns.size());
    if (int(view.columns.size()) < count)
        ExtendRecords(view, count);
    const std::vector<int> order = header.Order();
    for (int i = 0; i < count; ++i) {
        ViewColumn& column = view.columns[static_cast<std::size_t>(i)];
        const int width = header.Width(i);
        if (width != 0) {
            changed = changed || column.Invisible || width != column.Width;
            column.Invisible = false;
            column.Width = width;
        } else {
            // The stored width stays, so that showing the column again restores it.
            changed = changed || !column.Invisible;
            column.Invisible = true;
        }
        const int shown = i < int(order.size()) ? order[static_cast<std::size_t>(i)] : i;
        changed = changed || column.ColumnOrder != shown || column.ColumnId != i;
        column.ColumnId = i;
        column.ColumnOrder = shown;
    }
    for (std::size_t i = static_cast<std::size_t>(count); i < view.columns.size(); ++i)
        view.columns[i].Invisible = true;
    view.modified = view.modified || changed;
    return changed;
}

std::vector<ColumnsMenuItem> ColumnsPopupItems(ViewSettings& view, const ListHeader& header) {
    ReadBackListColumns(view, header);
    std::vector<ColumnsMenuItem> items;
    const int count =
        std::min(int(view.columns.size()), Number(cmd::LastColumn) - Number(cmd::FirstColumn) + 1);
    for (int i = 0; i < count; ++i) {
        ViewColumn& column = view.columns[static_cast<std::size_t>(i)];
        if (column.Width <= 0)
            column.Invisible = true;
        items.push_back({CommandId{Number(cmd::FirstColumn) + i}, column.Name, !column.Invisible});
    }
    return items;
}

bool ToggleColumn(ViewSettings& view, ListHeader& header, int position) {
    ReadBackListColumns(view, header);
    if (position < 0 || position >= int(view.columns.size()))
        return false;
    ViewColumn& column = view.columns[static_cast<std::size_t>(position)];
    column.Invisible = !column.Invisible;
    if (!column.Invisible && column.Width <= 0)
        column.Width = kShownWidth;
    view.modified = true;
    SetupListColumns(view, header);
    return true;
}

} // namespace quil
