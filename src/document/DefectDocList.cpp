/*
 * Builds and refreshes the defect list and keeps the toolbar combo boxes, the status bar and the
 * current defect consistent with it. RefreshList saves first, reads the lookups, the view and the
 * filter, and loads the rows for the current conditions. When the engine rejects the filtered
 * query, it lists with the base condition alone and says so. It then keeps the current defect
 * selected or makes the first row current, and it shows the count. The filter, view, search, sort
 * and column handlers change list_ and then call RefreshList. A null header_ means there is no
 * list view, and most handlers then do nothing.
 */
#include "DefectDoc.h"

#include "base/Check.h"
#include "base/ContextTrace.h"
#include "base/ErrorRecord.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/UserPrompt.h"
#include "filters_views/ListColumns.h"
#include "filters_views/ListHeader.h"
#include "filters_views/ViewOrganizer.h"
#include "storage/DbQuery.h"
#include "workstation/LocalSettings.h"

#include <algorithm>

namespace quil {
// The conditions depend on the logged-in user and on whether this workstation's engine sorts long
// texts.
ListConditions CDefectDoc::CurrentConditions() const {
    return list_.Conditions(loggedInId_, localSettings_.engineSortsLongTexts);
}

ListWhere CDefectDoc::CurrentListWhere() const {
    return BuildListWhere(CurrentConditions());
}

// Returns false when a refresh is already running, the save is refused, or there is no list view.
// It returns true even when opening the rows failed.
bool CDefectDoc::RefreshList(bool ask) {
    if (keeper_.IsBusy() || !SaveRecord(ask) || !header_)
        return false;
    // The Busy count makes a refresh started during this load return false at once.
    const ScopedCount busy = keeper_.Busy();
    WaitCursor waitCursor;
    LoadLookupLists(false);
    list_.EnsureViewLoaded(GetConnection(), *header_);
    list_.LoadChosenFilter(GetConnection());

    const ListConditions conditions = CurrentConditions();
    ListWhere query = BuildListQuery(conditions, true);
    // A filter run counts as finished only when both the open and the read succeeded; a failed or
    // stopped run stays begun.
    if (conditions.filterApplies)
        filterRuns_.Begin(DatabasePath(), list_.FilterId());
    DefectList::Load loaded = rows_.LoadRows(GetConnection(), query);
    if (conditions.filterApplies && Succeeded(loaded.opened) && Succeeded(loaded.read))
        filterRuns_.Finished();
    // Only a command text error on a filtered query falls back; other failures go on below.
    if (loaded.opened == hr::CommandTextError && query.filtered) {
        // The filter is not valid, or was stopped: list with the base condition alone and say
        // so, with the engine's reason on request.
        const std::optional<ErrorRecord> refusal = TakeLastErrorRecord();
        const QString reason =
            refusal ? WithoutListQuery(refusal->description, query.text) : QString();
        query = BuildListQuery(conditions, false);
        loaded = rows_.LoadRows(GetConnection(), query);
        // The notice is shown only when the fallback query itself was accepted, with the wait
        // cursor suspended around the dialog.
        if (loaded.opened != hr::CommandTextError) {
            waitCursor.Suspend();
            Prompt().DetailedMessageBox(MessageText(msg::InvalidFilter), reason, mb::Ok);
            waitCursor.Restore();
        }
    }
    // When the rows could not be opened, the list and the status stay as they were and the error
    // record is dropped.
    if (Failed(loaded.opened)) {
        ClearLastErrorRecord();
        return true;
    }
    // A read that failed in the middle still leaves the rows it read, described as they are;
    // the failure is reported once they are.
    std::optional<ErrorRecord> readError = TakeLastErrorRecord();
    // These record which query actually ran, so after a fallback the count is not called filtered.
    listFiltered_ = query.filtered;
    listSearched_ = query.searched;
    ShowSortIndicator(list_.View(), *header_, localSettings_.engineSortsLongTexts);

    const DefectListModel& model = rows_.Model();
    const int current = model.RowOf(current_.Id());
    if (current >= 0) {
        rows_.SelectRow(current);
    } else {
        // A current defect missing from the list gives way to the first row's defect, or to -1
        // when the list is empty.
        GoToDefect(model.rowCount() > 0 ? model.DefectIdAt(0) : -1);
        // The first row shows itself as the current one, as a row the user picked does.
        if (model.rowCount() > 0 && current_.Id() == model.DefectIdAt(0))
            rows_.SelectRow(0);
    }
    ShowCountText(model.rowCount());
    // The read error is reported only after the rows and the count are shown, with its engine
    // record restored for the report.
    if (Failed(loaded.read)) {
        if (readError)
            SetLastErrorRecord(*readError);
        CHResult read = loaded.read;
        read.Check();
    }
    TestForNewUnreadEntries();
    return true;
}

// An unfiltered, unsearched list shows its row count. Otherwise the total comes from counting all
// defects, for example "12 of 40 entries (searched)"; searched wins over filtered.
void CDefectDoc::ShowCountText(int rows) {
    if (!listFiltered_ && !listSearched_) {
        frame_.SetStatusText(FormatMessage(msg::EntryCount, rows));
        return;
    }
    qint64 total = 0;
    CHResult counted = db::QueryInteger(
        GetConnection(), QStringLiteral("SELECT COUNT(*) AS totalNumberOfDefects from defectlist"),
        total);
    counted.Check();
    // A searched list says so, or the user wonders where the other defects went.
    frame_.SetStatusText(listSearched_
                             ? QStringLiteral("%1 of %2 entries (searched)").arg(rows).arg(total)
                             : FormatMessage(msg::FilteredEntryCount, rows, int(total)));
}

void CDefectDoc::UpdateCountText() {
    if (header_)
        ShowCountText(rows_.RowCount());
}

// The count text is redone only when updating the row changed the number of rows.
void CDefectDoc::UpdateListRow(const DefectRecord& record) {
    const int rows = rows_.RowCount();
    rows_.Model().UpdateRow(record);
    if (rows_.RowCount() != rows)
        UpdateCountText();
}

// The combo boxes are filled before the refresh, so it uses current filter and view entries; then
// the current defect is read again.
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
    list_.ReadFilterEntries(GetConnection(), loggedInId_);
    emit filterComboChanged();
}

void CDefectDoc::FillViewCombo() {
    ContextGuard context("filling the toolbar combobox with a list of views");
    if (!header_)
        return;
    list_.ReadViewEntries(GetConnection(), loggedInId_);
    emit viewComboChanged();
}

// After the filters are organized, the chosen filter is kept if it is still listed; otherwise -1
// is chosen.
void CDefectDoc::FiltersOrganized() {
    FillFilterCombo();
    if (!header_)
        return;
    const std::vector<ComboEntry>& entries = list_.FilterEntries();
    const bool listed = std::any_of(entries.begin(), entries.end(), [this](const ComboEntry& e) {
        return e.id == list_.FilterId();
    });
    OnFilterSelected(listed ? list_.FilterId() : -1);
}

void CDefectDoc::OnFilterSelected(qint32 filterId) {
    ContextGuard context("changing the filter");
    check::assertion(header_ != nullptr, "defectListView was not set");
    list_.ChooseFilter(filterId);
    // Choosing a filter refreshes only while the filter is switched on.
    if (list_.FilterOn())
        RefreshList();
}

void CDefectDoc::OnFilterSwitch(bool checked) {
    list_.SwitchFilter(checked);
    RefreshList();
    emit filterComboChanged();
}

void CDefectDoc::OnQuickSearch(const QString& text) {
    list_.SetSearch(text);
    RefreshList();
}

void CDefectDoc::OnMyDefectsSwitch(bool checked) {
    list_.SwitchMyDefects(checked);
    RefreshList();
}

void CDefectDoc::OnViewSelected(qint32 viewId) {
    ContextGuard context("changing the view");
    check::assertion(header_ != nullptr, "defectListView was not set");
    // Picking the current view again does nothing, and a refused confirmation keeps the current
    // view.
    if (viewId != list_.ViewId() && ConfirmViewChanges()) {
        list_.ChooseView(viewId);
        RefreshList();
    }
    // After a cancel the combo box returns to the current view.
    emit viewComboChanged();
}

void CDefectDoc::OnHeaderClick(int column) {
    list_.SortByHeader(column);
    RefreshList();
}

void CDefectDoc::OnToggleColumn(int index) {
    if (!header_)
        return;
    list_.ToggleColumn(*header_, index);
    RefreshList();
}

// Without a list view there are no view changes to lose.
bool CDefectDoc::ConfirmViewChanges() {
    if (!header_)
        return true;
    return list_.ConfirmViewChanges(header_, GetConnection());
}

void CDefectDoc::OrganizeViews(const std::function<void(ViewOrganizer&)>& show) {
    ContextGuard context("organizing views");
    if (!header_ || !ConfirmViewChanges())
        return;
    // The connection stays open while the organizer dialog is shown.
    const ScopedCount keepOpen = KeepOpen();
    ViewOrganizer organizer(GetConnection(), loggedInId_);
    organizer.Open();
    show(organizer);
    if (organizer.DeletedViews().count(list_.ViewId()) > 0) {
        // Loading the missing view falls back to the default view.
        list_.ChooseView(list_.ViewId());
        RefreshList();
    }
    FillViewCombo();
}

std::vector<ColumnsMenuItem> CDefectDoc::ColumnsMenu() {
    if (!header_)
        return {};
    return list_.ColumnsMenu(*header_);
}

// The list decides which moves are possible from its focused row.
bool CDefectDoc::CanMoveTo(Move move) const {
    return header_ && rows_.CanMoveTo(move);
}

void CDefectDoc::MoveTo(Move move) {
    if (!SaveRecord(true) || !header_ || rows_.RowCount() == 0)
        return;
    // No selection change happens when the target is the row that already has the focus.
    const int target = rows_.TargetRow(move);
    if (target != rows_.FocusedRow())
        rows_.SelectRow(target);
}

bool CDefectDoc::CanDelete() const {
    return header_ && rows_.Selection().hasSelection();
}

} // namespace quil
