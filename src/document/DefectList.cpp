/*
 * Keeps the list's rows and the selection its view shares, and swaps a reload's rows in place:
 * BeginReplace arms a load, its first batch (or EndReplace) clears the old rows once, and the
 * awaited defect is selected when its row arrives. Moves and the defect to land on after a delete
 * come from the focused row and the selection.
 */
#include "DefectList.h"

#include <algorithm>
#include <utility>

namespace quil {

DefectList::DefectList(const LookupLists& lookups) : model_(lookups), selection_(&viewModel_) {
    viewModel_.setSourceModel(&model_);
}

void DefectList::BeginReplace(qint32 currentId) {
    replaced_ = false;
    awaitedId_ = currentId;
}

void DefectList::AddLoadedRows(const ListRowBatch& rows) {
    ReplaceOldRows();
    const int first = RowCount();
    model_.AppendRows(rows);
    // The user finds his defect at once, also in a long list that is still arriving; a row
    // he picked meanwhile stays his choice. Only the rows just in can hold it.
    if (awaitedId_ < 0 || FocusedRow() >= 0)
        return;
    for (int row = first; row < RowCount(); ++row)
        if (model_.DefectIdAt(row) == awaitedId_) {
            awaitedId_ = -1;
            SelectRow(row);
            return;
        }
}

void DefectList::ReplaceOldRows() {
    // std::exchange lets only the first call after BeginReplace clear; later batches of the same
    // load append to the new rows.
    if (!std::exchange(replaced_, true)) {
        emit listReloading();
        Clear();
    }
}

void DefectList::EndReplace() {
    // A load that brought no rows still clears the old ones here, and an awaited defect never
    // found stays unselected.
    ReplaceOldRows();
    awaitedId_ = -1;
}

void DefectList::Clear() {
    selection_.clear();
    model_.Clear();
}

void DefectList::SelectRow(int row) {
    const QModelIndex index = viewModel_.index(row, 0);
    selection_.setCurrentIndex(index,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    emit scrollToRow(row);
}

int DefectList::FocusedRow() const {
    return selection_.currentIndex().isValid() ? selection_.currentIndex().row() : -1;
}

std::vector<int> DefectList::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selection_.selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool DefectList::CanMoveTo(Move move) const {
    const int focused = FocusedRow();
    if (move == Move::First || move == Move::Previous)
        return focused > 0;
    // Last and Next: with no focused row (-1) among 3 rows, -1 < 2 allows them; an empty list
    // allows no move at all.
    return focused < RowCount() - 1;
}

int DefectList::TargetRow(Move move) const {
    const int focused = FocusedRow();
    const int last = RowCount() - 1;
    switch (move) {
    case Move::First:
        return 0;
    case Move::Last:
        return last;
    case Move::Next:
        return focused < last ? focused + 1 : focused;
    case Move::Previous:
        return focused > 0 ? focused - 1 : focused;
    }
    return focused;
}

qint32 DefectList::NextAfterDelete(int lastDeleted) const {
    if (lastDeleted < RowCount() - 1)
        return model_.DefectIdAt(lastDeleted + 1);
    // Rows still selected above are skipped: with rows 3 and 4 of 5 selected and lastDeleted 4,
    // row 3 is passed over and row 2's defect is returned.
    for (int row = lastDeleted - 1; row >= 0; --row)
        if (!selection_.isRowSelected(row, QModelIndex()))
            return model_.DefectIdAt(row);
    return -1;
}

} // namespace quil
