#include "DefectList.h"

#include "base/Result.h"
#include "storage/DbErrors.h"
#include "storage/DbQuery.h"

#include <algorithm>

namespace quil {
namespace {

// The list shows progress after every so many rows.
constexpr int kRowsPerRepaint = 100;

} // namespace

DefectList::DefectList(const LookupLists& lookups) : model_(lookups), selection_(&viewModel_) {
    viewModel_.setSourceModel(&model_);
}

DefectList::Load DefectList::LoadRows(db::Session& session, const ListWhere& where) {
    if (!where.valid)
        return {db::RefuseCondition(db::UnbalancedReason())};
    db::Query query;
    const HRESULT opened = query.Open(session, where.text, where.params, where.Options());
    if (Failed(opened))
        return {opened};
    const HRESULT first = query.MoveNext();
    if (first == hr::CommandTextError)
        return {first};
    CHResult moved = first;
    moved.Check();

    emit listReloading();
    Clear();
    ListRowBatch batch(where.fields);
    int loaded = 0;
    HRESULT next = moved.Value();
    while (next == hr::Ok) {
        batch.Read(query);
        if (++loaded % kRowsPerRepaint == 0) {
            model_.AppendRows(batch);
            batch.Clear();
            emit listProgress(loaded);
        }
        next = query.MoveNext();
    }
    model_.AppendRows(batch);
    // A move that fails in the middle of the rows is a failure, not the end of the list.
    return {hr::Ok, next == hr::EndOfRowset ? hr::Ok : next};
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
    for (int row = lastDeleted - 1; row >= 0; --row)
        if (!selection_.isRowSelected(row, QModelIndex()))
            return model_.DefectIdAt(row);
    return -1;
}

} // namespace quil
