#pragma once

#include "base/CommandIds.h"

#include <QString>
#include <vector>

namespace quil {

struct ViewSettings;
class ListHeader;

// Builds the list's columns from the view: captions, widths (0 for hidden columns) and the
// display order. A view without columns gets the built-in ten-column layout.
void SetupListColumns(const ViewSettings& view, ListHeader& header);

// Widens each visible column whose caption or rows it cuts to what they need, up to a limit
// that keeps long texts from taking the whole list; a column is never narrowed. The widths
// become the view's own without marking it modified: nothing was arranged by the user.
void FitColumnsToContents(ViewSettings& view, ListHeader& header);

// The columns the list shows: those with a width, by column id.
std::vector<int> ShownColumns(const ListHeader& header);

// Marks on the list's header the key the list is sorted by first (as BuildOrderBy emits it),
// or none when the view sorts by nothing.
void ShowSortIndicator(const ViewSettings& view, ListHeader& header, bool engineSortsLongTexts);

// Copies widths, visibility and display order from the list into the view; a column dragged
// to width 0 becomes hidden. Returns whether anything changed (and then marks the view
// modified).
bool ReadBackListColumns(ViewSettings& view, const ListHeader& header);

struct ColumnsMenuItem {
    CommandId id{}; // cmd::FirstColumn + position
    QString text;
    bool checked = false; // the column is visible
};

// The items of a "&Columns" popup, one per column of the view, after reading the list back.
// A column without width counts as hidden and is marked so.
std::vector<ColumnsMenuItem> ColumnsPopupItems(ViewSettings& view, const ListHeader& header);

// Shows or hides column `position` (the command cmd::FirstColumn + position) and rebuilds
// the list's columns; a column that becomes visible without a width gets 20 pixels. False
// when there is no such column. The caller refreshes the list.
bool ToggleColumn(ViewSettings& view, ListHeader& header, int position);

} // namespace quil
