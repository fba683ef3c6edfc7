#include "DefectDoc.h"

#include "base/Check.h"
#include "base/ContextTrace.h"
#include "base/ErrorRecord.h"
#include "base/Messages.h"
#include "base/UserPrompt.h"
#include "filters_views/ListColumns.h"
#include "filters_views/ListHeader.h"
#include "storage/DbQuery.h"
#include "storage/SqliteSupport.h"
#include "workstation/LocalSettings.h"

namespace quil {
namespace {

// The list shows progress after every so many rows.
constexpr int kRowsPerRepaint = 100;

} // namespace

ListConditions CDefectDoc::CurrentConditions() const {
    ListConditions conditions;
    conditions.loggedInId = loggedInId_;
    conditions.filterApplies = filterOn_ && !currentFilter_.text.isEmpty();
    conditions.filterText = currentFilter_.text;
    conditions.myDefects = myDefects_;
    conditions.orderBy = BuildOrderBy(view_, localSettings_.engineSortsLongTexts);
    return conditions;
}

ListWhere CDefectDoc::CurrentListWhere() const {
    return BuildListWhere(CurrentConditions());
}

void CDefectDoc::EnsureViewLoaded() {
    if (view_.IsLoaded())
        return;
    if (!LoadView(GetConnection(), currentViewId_, view_)) {
        currentViewId_ = 1;
        LoadView(GetConnection(), currentViewId_, view_);
    }
    SetupListColumns(view_, *header_);
}

bool CDefectDoc::RefreshList(bool ask) {
    if (busy_ > 0 || !SaveRecord(ask) || !header_)
        return false;
    CounterGuard busy(busy_);
    WaitCursor waitCursor;
    LoadLookupLists(false);
    EnsureViewLoaded();
    currentFilter_ = LoadFilter(GetConnection(), currentFilterId_);

    const ListConditions conditions = CurrentConditions();
    ListWhere query = BuildListQuery(conditions, true);
    ListLoad loaded = LoadListRows(query.text, query.valid);
    if (loaded.opened == hr::CommandTextError && query.filtered) {
        // The filter is not valid: list with the base condition alone and say so.
        query = BuildListQuery(conditions, false);
        loaded = LoadListRows(query.text, true);
        if (loaded.opened != hr::CommandTextError) {
            waitCursor.Suspend();
            ShowMessage(112, mb::Ok);
            waitCursor.Restore();
        }
    }
    if (Failed(loaded.opened)) {
        ClearLastErrorRecord();
        return true;
    }
    // A read that failed in the middle still leaves the rows it read, described as they are;
    // the failure is reported once they are.
    std::optional<ErrorRecord> readError = TakeLastErrorRecord();
    listFiltered_ = query.filtered;
    ShowSortIndicator(view_, *header_, localSettings_.engineSortsLongTexts);

    const int current = model_.RowOf(currentDefectId_);
    if (current >= 0) {
        SelectRow(current);
    } else {
        GoToDefect(model_.rowCount() > 0 ? model_.DefectIdAt(0) : -1);
        // The first row shows itself as the current one, as a row the user picked does.
        if (model_.rowCount() > 0 && currentDefectId_ == model_.DefectIdAt(0))
            SelectRow(0);
    }
    ShowCountText(model_.rowCount(), listFiltered_);
    if (Failed(loaded.read)) {
        if (readError)
            SetLastErrorRecord(*readError);
        CHResult read = loaded.read;
        read.Check();
    }
    TestForNewUnreadEntries();
    return true;
}

CDefectDoc::ListLoad CDefectDoc::LoadListRows(const QString& queryText, bool valid) {
    if (!valid)
        return {db::FailWithText(hr::CommandTextError,
                                 QStringLiteral("the parentheses of the filter do not balance"))};
    db::Query query;
    // Filters are the users' own conditions: they may read, never change anything.
    const HRESULT opened = query.Open(GetConnection(), queryText, {}, {true});
    if (Failed(opened))
        return {opened};
    CHResult moved = query.MoveNext();
    moved.Check();

    emit listReloading();
    selection_.clear();
    model_.Clear();
    std::vector<DefectListModel::Row> batch;
    batch.reserve(kRowsPerRepaint);
    int loaded = 0;
    HRESULT next = moved.Value();
    while (next == hr::Ok) {
        batch.push_back(DefectListModel::ReadRow(query));
        if (++loaded % kRowsPerRepaint == 0) {
            model_.AppendRows(std::move(batch));
            batch.clear();
            batch.reserve(kRowsPerRepaint);
            emit listProgress(loaded);
        }
        next = query.MoveNext();
    }
    model_.AppendRows(std::move(batch));
    // A move that fails in the middle of the rows is a failure, not the end of the list.
    return {hr::Ok, next == hr::EndOfRowset ? hr::Ok : next};
}

void CDefectDoc::ShowCountText(int rows, bool filtered) {
    if (!filtered) {
        frame_.SetStatusText(FormatMessage(169, rows));
        return;
    }
    qint64 total = 0;
    CHResult counted = db::QueryInteger(
        GetConnection(), QStringLiteral("SELECT COUNT(*) AS totalNumberOfDefects from defectlist"),
        total);
    counted.Check();
    frame_.SetStatusText(FormatMessage(168, rows, int(total)));
}

void CDefectDoc::UpdateCountText() {
    if (header_)
        ShowCountText(model_.rowCount(), listFiltered_);
}

void CDefectDoc::SelectRow(int row) {
    const QModelIndex index = model_.index(row, 0);
    selection_.setCurrentIndex(index,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    emit scrollToRow(row);
}

void CDefectDoc::UpdateListRow(const DefectRecord& record) {
    const int rows = model_.rowCount();
    model_.UpdateRow(record);
    if (model_.rowCount() != rows)
        UpdateCountText();
}

void CDefectDoc::OnRefreshCommand() {
    // A save that is refused keeps the edits: nothing may be read over them.
    if (!SaveRecord(true))
        return;
    FillFilterCombo();
    FillViewCombo();
    RefreshList();
    ReloadCurrentRecord();
}

void CDefectDoc::FillFilterCombo() {
    ContextGuard context("filling the filter combobox with a list of filters");
    if (!header_)
        return;
    filterEntries_ = ReadFilterEntries(GetConnection(), loggedInId_);
    emit filterComboChanged();
}

void CDefectDoc::FillViewCombo() {
    ContextGuard context("filling the toolbar combobox with a list of views");
    if (!header_)
        return;
    viewEntries_ = ReadViewEntries(GetConnection(), loggedInId_);
    emit viewComboChanged();
}

void CDefectDoc::OnFilterSelected(qint32 filterId) {
    ContextGuard context("changing the filter");
    check::assertion(header_ != nullptr, "defectListView was not set");
    currentFilterId_ = filterId;
    if (filterOn_)
        RefreshList();
}

void CDefectDoc::OnFilterSwitch(bool checked) {
    // "On" stays off while the loaded filter has no text.
    filterOn_ = checked && !currentFilter_.text.isEmpty();
    RefreshList();
    emit filterComboChanged();
}

void CDefectDoc::OnMyDefectsSwitch(bool checked) {
    myDefects_ = checked;
    RefreshList();
}

void CDefectDoc::OnViewSelected(qint32 viewId) {
    ContextGuard context("changing the view");
    check::assertion(header_ != nullptr, "defectListView was not set");
    if (viewId != currentViewId_ && ConfirmViewChanges()) {
        currentViewId_ = viewId;
        view_.Invalidate();
        RefreshList();
    }
    // After a cancel the combo box returns to the current view.
    emit viewComboChanged();
}

void CDefectDoc::OnHeaderClick(int column) {
    HeaderClickSort(view_, column);
    RefreshList();
}

void CDefectDoc::OnToggleColumn(int index) {
    if (!header_)
        return;
    ToggleColumn(view_, *header_, index);
    RefreshList();
}

bool CDefectDoc::ConfirmViewChanges() {
    if (!header_)
        return true;
    return ::quil::ConfirmViewChanges(view_, header_, GetConnection());
}

} // namespace quil
