#pragma once

#include "DefectListModel.h"
#include "ListRowBatch.h"
#include "ListViewModel.h"

#include <QItemSelectionModel>
#include <QObject>
#include <vector>

namespace quil {

struct LookupLists;

// The rows the list shows and the selection its view shares: the rows of a load as they
// arrive, after each batch of which the view may repaint, the focused row and where the keys
// and commands move it.
class DefectList : public QObject {
    Q_OBJECT
public:
    explicit DefectList(const LookupLists& lookups);

    DefectListModel& Model() { return model_; }
    const DefectListModel& Model() const { return model_; }
    // The list view shows the rows through this adapter, which offers Qt's interface and none
    // of the model's own changes, and shares this selection, made over the adapter.
    QAbstractItemModel& ViewModel() { return viewModel_; }
    QItemSelectionModel& Selection() { return selection_; }
    const QItemSelectionModel& Selection() const { return selection_; }
    int RowCount() const { return model_.rowCount(); }

    // A load of new rows begins: the rows shown stay until the first new ones replace them,
    // and the row of this defect (-1: none) is selected as soon as it is in.
    void BeginReplace(qint32 currentId);
    // Rows of the load arrive, in list order.
    void AddLoadedRows(const ListRowBatch& rows);
    // The load ended: a load that brought no row empties the list.
    void EndReplace();
    void Clear();

    // Makes the row the focused, selected one and asks the view to show it.
    void SelectRow(int row);
    int FocusedRow() const;
    std::vector<int> SelectedRows() const;
    enum class Move { First, Last, Next, Previous };
    bool CanMoveTo(Move move) const;
    // The row a move lands on; the focused row when it goes nowhere.
    int TargetRow(Move move) const;
    // After the rows up to lastDeleted were deleted: the defect below, else the nearest one
    // above that was not selected; -1 for none.
    qint32 NextAfterDelete(int lastDeleted) const;

signals:
    void scrollToRow(int row);
    void listReloading();

private:
    // The first rows of a load (or its end) take the place of the old ones.
    void ReplaceOldRows();

    DefectListModel model_;
    ListViewModel viewModel_;
    QItemSelectionModel selection_;
    // While a load runs: whether its rows have replaced the old ones yet, and the defect
    // whose row is selected once it arrives (-1 when done or none).
    bool replaced_ = true;
    qint32 awaitedId_ = -1;
};

} // namespace quil
