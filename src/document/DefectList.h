#pragma once

#include "DefectListModel.h"
#include "ListViewModel.h"
#include "base/HResult.h"
#include "defects/ListQuery.h"
#include "storage/DbErrors.h"
#include "storage/EngineConnection.h"

#include <QItemSelectionModel>
#include <QObject>
#include <vector>

namespace quil {

struct LookupLists;

namespace db {
class Session;
}

// The rows the list shows and the selection its view shares: loading them from the list
// query in batches after which the view may repaint, the focused row and where the keys and
// commands move it.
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

    struct Load {
        HRESULT opened = hr::Ok; // the query; the list is unchanged when it failed
        HRESULT read = hr::Ok;   // a move that failed after some rows were read
    };
    // Replaces the rows by those of the query, read only: filters are the users' own
    // conditions and may read, never change anything. A query whose filter is refused, or
    // that is stopped by the limits of a user's condition before its first row, fails to
    // open with hr::CommandTextError, as on a server, where both happen before the first row.
    Load LoadRows(db::Session& session, const ListWhere& query);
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
    void listProgress(int rows);

private:
    DefectListModel model_;
    ListViewModel viewModel_;
    QItemSelectionModel selection_;
};

} // namespace quil
