/*
 * Drives the defect list. A refresh saves the current defect, takes the keeper's busy count,
 * builds the query from the list state and the header's columns, and hands it to ListLoader, whose
 * batches and end come back through RowsRead and LoadEnded. LoadEnded retries a refused filter
 * without it, clears the unfinished-run record, fits the view and reports a read failure only
 * after the rows are in. The busy count is carried in busy_ from Refresh to the end of the load,
 * and abandoning_ makes an abandoned load's end do nothing beyond the loadingChanged signal. Most
 * of the user's choices change the state first and then refresh.
 */
#include "ListController.h"

#include "DocumentFrame.h"
#include "base/Check.h"
#include "base/ContextTrace.h"
#include "base/ErrorRecord.h"
#include "base/FailureGuards.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/Result.h"
#include "base/UserPrompt.h"
#include "filters_views/ListColumns.h"
#include "filters_views/ListHeader.h"
#include "organizers/FilterOrganizer.h"
#include "organizers/ViewOrganizer.h"
#include "workstation/LocalSettings.h"

#include <algorithm>

namespace quil {

// filterRuns_ keeps a reference to openStore, so the opener passed in must outlive this
// controller.
ListController::ListController(ConnectionKeeper& keeper, const LookupLists& lookups,
                               const LoggedInUser& user, LocalSettings& localSettings,
                               const FilterRunRecord::StoreOpener& openStore, DocumentFrame& frame,
                               UserPrompt& prompt, ListHost& host, bool streams)
    : keeper_(keeper), user_(user), localSettings_(localSettings), frame_(frame), prompt_(prompt),
      host_(host), filterRuns_(localSettings, openStore), rows_(lookups), streams_(streams),
      loader_([this](const ListRowBatch& rows) { RowsRead(rows); },
              [this](ListLoader::Outcome outcome) { LoadEnded(std::move(outcome)); }) {
    // The load has the session: whoever else needs it waits for the rest of the rows. A
    // failure of the list is reported as the list's, not as that of the one who waited.
    keeper_.SetTakeBack([this] {
        // Only a load still running holds the session; otherwise the take-back does nothing.
        if (IsLoading())
            RunCommandGuarded([this] { FinishLoading(); });
    });
    // The list's own requests pass on as this controller's signals.
    connect(&rows_, &DefectList::scrollToRow, this, &ListController::scrollToRow);
    connect(&rows_, &DefectList::listReloading, this, &ListController::listReloading);
    connect(&rows_.Selection(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Clearing the current row gives an invalid index, and then no rowFocused is sent.
                if (current.isValid())
                    emit rowFocused(rows_.Model().DefectIdAt(current.row()));
            });
}

ListConditions ListController::CurrentConditions() const {
    // The state gives the conditions; when a header is attached, its shown columns replace their
    // fields.
    ListConditions conditions = state_.Conditions(user_.Id(), localSettings_.engineSortsLongTexts);
    if (header_)
        conditions.fields = ListFields(ShownColumns(*header_));
    return conditions;
}

ListWhere ListController::CurrentQuery() const {
    // LoadEnded's retry after a refused filter passes false here instead of true.
    return BuildListQuery(CurrentConditions(), true);
}

void ListController::DropRowsMissingShownColumns() {
    // Rows that lack a shown column are cleared rather than kept; the next refresh reads them with
    // it.
    if (header_ && !rows_.Model().Holds(ShownColumns(*header_)))
        rows_.Clear();
}

ListWhere ListController::CurrentWhere() const {
    return BuildListWhere(CurrentConditions());
}

std::vector<qint32> ListController::SelectedDefectIds() const {
    std::vector<qint32> ids;
    // Rows map to defect ids through the model, keeping the selection's row order.
    for (const int row : rows_.SelectedRows())
        ids.push_back(rows_.Model().DefectIdAt(row));
    return ids;
}

void ListController::AttachView(ListHeader* header) {
    // Both combo boxes are read once the header is there; without a header, each fill returns at
    // once.
    header_ = header;
    FillViewCombo();
    FillFilterCombo();
}

bool ListController::Refresh(bool ask) {
    // The rows of a load still running would be replaced anyway.
    AbandonLoading();
    // A busy keeper, a refused save or a missing header returns false before anything is read.
    if (keeper_.IsBusy() || !host_.SaveCurrentDefect(ask) || !header_)
        return false;
    // The count is moved into busy_ once the load has started, so it lasts until LoadEnded rather
    // than until this method returns.
    ScopedCount busy = keeper_.Busy();
    host_.FreshenLookups();
    db::Session& session = keeper_.GetConnection();
    // Its answer decides in LoadEnded whether the columns are fitted to the view.
    viewLoaded_ = state_.EnsureViewLoaded(session, *header_);
    DropRowsMissingShownColumns();
    state_.LoadChosenFilter(session);

    const ListConditions conditions = CurrentConditions();
    // The run is recorded as unfinished before the load starts. A load that never ends therefore
    // leaves the record for LeaveOffUnfinishedFilter at the next opening.
    filterRunOpen_ = conditions.filterApplies;
    if (filterRunOpen_)
        filterRuns_.Begin(keeper_.Connection().DatabaseFileName(), state_.FilterId());
    // A refusal left from an earlier refresh is dropped, so it is not reported for this one.
    refusal_.reset();
    StartLoad(session, BuildListQuery(conditions, true));
    busy_.emplace(std::move(busy));
    // Without streaming, FinishLoading waits here, so LoadEnded has run before Refresh returns.
    if (!streams_)
        FinishLoading();
    return true;
}

void ListController::StartLoad(db::Session& session, ListWhere query) {
    query_ = std::move(query);
    // The current defect's id is passed so that its row can be selected as soon as it arrives.
    rows_.BeginReplace(host_.CurrentDefectId());
    loader_.Start(session, query_);
    // Because the loader is now running, the count text shows the loading form with zero rows.
    ShowCountText(0);
    emit loadingChanged(true);
}

void ListController::RowsRead(const ListRowBatch& rows) {
    // Each batch adds to the rows, and the count shows the running total: batches of 500 and 300
    // give 800.
    rows_.AddLoadedRows(rows);
    ShowCountText(rows_.RowCount());
    emit listProgress(rows_.RowCount());
}

void ListController::StopLoading() {
    // Unlike AbandonLoading, this leaves abandoning_ false, so LoadEnded goes on to show the rows
    // read so far.
    loader_.Stop();
}

void ListController::FinishLoading() {
    if (!IsLoading())
        return;
    WaitCursor waitCursor;
    loader_.Finish();
}

void ListController::AbandonLoading() {
    if (!IsLoading())
        return;
    // The flag is set only around Stop. If LoadEnded runs during it, it returns right after
    // loadingChanged(false), leaving the rows, refusal_ and the run record untouched.
    abandoning_ = true;
    loader_.Stop();
    abandoning_ = false;
}

void ListController::LoadEnded(ListLoader::Outcome outcome) {
    // The countdowns wait until this end is dealt with, a failure reported from here included.
    std::optional<ScopedCount> busy;
    // The busy count moves into a local, so it is released only when this method returns, after
    // any failure has been reported; a retry moves it back into busy_.
    if (busy_) {
        busy.emplace(std::move(*busy_));
        busy_.reset();
    }
    emit loadingChanged(false);
    if (abandoning_)
        return;
    // Only a filtered query whose text the engine refused, and that the user did not stop, is
    // retried without the filter.
    if (!outcome.stopped && outcome.opened == hr::CommandTextError && query_.filtered) {
        // The filter is not valid, or was stopped by its limits: list with the base condition
        // alone and say so, with the engine's reason on request.
        const std::optional<ErrorRecord> refusal = TakeLastErrorRecord();
        // The query text is taken out of the engine's description. With no error record, the
        // refusal is an empty text, which is still reported.
        refusal_ = refusal ? WithoutListQuery(refusal->description, query_.text) : QString();
        // The run is never marked finished, so its record stays and the filter is left off at the
        // next opening.
        filterRunOpen_ = false;
        StartLoad(keeper_.GetConnection(), BuildListQuery(CurrentConditions(), false));
        // The same busy count carries over to the retry.
        busy_.emplace(std::move(*busy));
        if (!streams_)
            FinishLoading();
        return;
    }
    // The refusal is shown only when the retry did not itself fail with a refused command text.
    if (refusal_ && outcome.opened != hr::CommandTextError)
        prompt_.DetailedMessageBox(MessageText(msg::InvalidFilter), *refusal_, mb::Ok);
    refusal_.reset();
    // A failed open that was not stopped ends here with its error record cleared: no rows are
    // ended, counted or selected.
    if (Failed(outcome.opened) && !outcome.stopped) {
        ClearLastErrorRecord();
        return;
    }
    // Only a run that opened and read every row without a stop clears the record; a stop or a
    // failed read leaves the filter to be left off next time.
    if (filterRunOpen_ && Succeeded(outcome.opened) && Succeeded(outcome.read) && !outcome.stopped)
        filterRuns_.Finished();
    filterRunOpen_ = false;
    // A read that failed in the middle still leaves the rows it read, described as they are;
    // the failure is reported once they are. A stop is the user's wish, not a failure.
    std::optional<ErrorRecord> readError = TakeLastErrorRecord();
    rows_.EndReplace();
    filtered_ = query_.filtered;
    searched_ = query_.searched;
    // A stopped load shows its rows with the stopped form of the count text.
    incomplete_ = outcome.stopped;
    if (header_) {
        if (viewLoaded_)
            state_.FitColumns(*header_);
        ShowSortIndicator(state_.View(), *header_, localSettings_.engineSortsLongTexts);
    }
    SelectCurrentOrFirst();
    ShowCountText(rows_.RowCount());
    if (Failed(outcome.read) && !outcome.stopped) {
        if (readError)
            SetLastErrorRecord(*readError);
        CHResult read = outcome.read;
        read.Check();
    }
    host_.ListRead();
}

void ListController::SelectCurrentOrFirst() {
    // The current defect's row was selected as soon as it arrived, or the user picked one.
    if (rows_.FocusedRow() >= 0)
        return;
    const DefectListModel& model = rows_.Model();
    const int current = model.RowOf(host_.CurrentDefectId());
    if (current >= 0) {
        rows_.SelectRow(current);
        return;
    }
    // When the current defect has no row, the first row's defect becomes current, or none (-1) for
    // an empty list.
    host_.GoToDefect(model.rowCount() > 0 ? model.DefectIdAt(0) : -1);
    // The first row shows itself as the current one, as a row the user picked does.
    if (model.rowCount() > 0 && host_.CurrentDefectId() == model.DefectIdAt(0))
        rows_.SelectRow(0);
}

void ListController::ShowCountText(int rows) {
    frame_.SetStatusText(CountText(rows));
    emit counted();
}

QString ListController::CountText(int rows) {
    // The cases are checked in order: loading, stopped, searched, unfiltered, filtered. Only the
    // last two forms of the count text query the database.
    if (IsLoading())
        return FormatMessage(msg::LoadingEntryCount, rows);
    if (incomplete_)
        return FormatMessage(msg::StoppedEntryCount, rows);
    if (searched_) {
        // Against the list the user saw before searching, or he wonders where the other
        // defects went, and where the templates he never saw came from.
        if (rows == 0)
            return NoMatchText();
        // The total counts what the list would show without the search, for example 3 found among
        // 40; a failed count goes through Check.
        qint64 total = 0;
        CHResult counted =
            CountUnsearchedRows(keeper_.GetConnection(), CurrentConditions(), filtered_, total);
        counted.Check();
        return FormatMessage(msg::SearchedEntryCount, rows, int(total));
    }
    if (!filtered_)
        return rows == 1 ? MessageText(msg::OneEntryCount) : FormatMessage(msg::EntryCount, rows);
    qint64 total = 0;
    // A filtered list is set against the count of all defects in the database.
    CHResult counted = CountAllDefects(keeper_.GetConnection(), total);
    counted.Check();
    return FormatMessage(msg::FilteredEntryCount, rows, int(total));
}

QString ListController::NoMatchText() const {
    // Empty unless a search is in force and found no rows; the search words are joined by single
    // spaces.
    if (!searched_ || rows_.RowCount() > 0)
        return {};
    return FormatMessage(msg::NoDefectMatches, state_.SearchWords().join(QLatin1Char(' ')));
}

void ListController::UpdateCountText() {
    if (header_)
        ShowCountText(rows_.RowCount());
}

void ListController::FillFilterCombo() {
    ContextGuard context("filling the filter selector with the filters");
    if (!header_)
        return;
    // The entries are read for this user, and the signal lets the view show the combo box anew.
    state_.ReadFilterEntries(keeper_.GetConnection(), user_.Id());
    emit filterComboChanged();
}

void ListController::FillViewCombo() {
    ContextGuard context("filling the view selector with the views");
    if (!header_)
        return;
    state_.ReadViewEntries(keeper_.GetConnection(), user_.Id());
    emit viewComboChanged();
}

void ListController::OrganizeFilters(const std::function<void(FilterOrganizer&)>& show) {
    {
        // The organizer lives in its own scope, so it is destroyed before the combo box is filled
        // again.
        FilterOrganizer organizer(keeper_, user_.Id());
        show(organizer);
    }
    FiltersOrganized();
}

void ListController::FiltersOrganized() {
    FillFilterCombo();
    if (!header_)
        return;
    const std::vector<ComboEntry>& entries = state_.FilterEntries();
    // A filter deleted in the dialog is no longer among the entries, so -1 then chooses none.
    const bool listed = std::any_of(entries.begin(), entries.end(), [this](const ComboEntry& e) {
        return e.id == state_.FilterId();
    });
    ChooseFilter(listed ? state_.FilterId() : -1);
}

void ListController::ChooseFilter(qint32 filterId) {
    ContextGuard context("changing the filter");
    check::assertion(header_ != nullptr, "defectListView was not set");
    state_.ChooseFilter(filterId);
    // While the filter is switched off, a new choice changes nothing shown, so no refresh runs.
    if (state_.FilterOn())
        Refresh();
}

void ListController::SwitchFilter(bool on) {
    state_.SwitchFilter(on);
    Refresh();
    emit filterComboChanged();
}

void ListController::Search(const QString& text) {
    state_.SetSearch(text);
    Refresh();
}

void ListController::SwitchMyDefects(bool on) {
    state_.SwitchMyDefects(on);
    Refresh();
}

void ListController::ChooseView(qint32 viewId) {
    ContextGuard context("changing the view");
    check::assertion(header_ != nullptr, "defectListView was not set");
    // Choosing the view already shown does nothing, and a cancel in the confirmation keeps the
    // current view.
    if (viewId != state_.ViewId() && ConfirmViewChanges()) {
        state_.ChooseView(viewId);
        Refresh();
    }
    // After a cancel the combo box returns to the current view.
    emit viewComboChanged();
}

void ListController::SortByHeader(int column) {
    state_.SortByHeader(column);
    Refresh();
}

void ListController::ToggleColumn(int index) {
    // Saved before the column shows, so that the rows are read anew with it: a save the user
    // refuses leaves the columns as they were.
    if (!header_ || !host_.SaveCurrentDefect(true))
        return;
    // The header's columns change first; rows lacking a newly shown column are then dropped before
    // the refresh reads them again.
    state_.ToggleColumn(*header_, index);
    DropRowsMissingShownColumns();
    Refresh();
}

std::vector<ColumnsMenuItem> ListController::ColumnsMenu() {
    if (!header_)
        return {};
    return state_.ColumnsMenu(*header_);
}

bool ListController::ConfirmViewChanges() {
    if (!header_)
        return true;
    return state_.ConfirmViewChanges(header_, keeper_.GetConnection());
}

void ListController::OrganizeViews(const std::function<void(ViewOrganizer&)>& show) {
    ContextGuard context("organizing views");
    if (!header_ || !ConfirmViewChanges())
        return;
    // The count keepOpen holds lasts until this method returns, past the dialog and the refill of
    // the combo box.
    const ScopedCount keepOpen = keeper_.KeepOpen();
    ViewOrganizer organizer(keeper_.GetConnection(), user_.Id());
    organizer.Open();
    show(organizer);
    if (organizer.DeletedViews().count(state_.ViewId()) > 0) {
        // Loading the missing view falls back to the default view.
        state_.ChooseView(state_.ViewId());
        Refresh();
    }
    FillViewCombo();
}

bool ListController::CanMoveTo(Move move) const {
    return header_ && rows_.CanMoveTo(move);
}

void ListController::MoveTo(Move move) {
    // Nothing moves when the save is refused, no view is attached or the list is empty.
    if (!host_.SaveCurrentDefect(true) || !header_ || rows_.RowCount() == 0)
        return;
    const int target = rows_.TargetRow(move);
    // Reselecting the row that is already focused is skipped.
    if (target != rows_.FocusedRow())
        rows_.SelectRow(target);
}

bool ListController::CanDelete() const {
    return header_ && rows_.Selection().hasSelection();
}

void ListController::Restore(const UserSettings& settings) {
    state_.Restore(settings);
}

void ListController::Remember(UserSettings& settings) const {
    state_.Remember(settings);
}

void ListController::LeaveOffUnfinishedFilter() {
    // This is checked against the same database file name and filter id that Refresh recorded with
    // Begin.
    if (state_.FilterOn() &&
        filterRuns_.LeftUnfinished(keeper_.Connection().DatabaseFileName(), state_.FilterId())) {
        // It might stop the program again before the window could be used.
        state_.SwitchFilter(false);
        prompt_.ShowMessage(msg::FilterLeftOff, mb::Ok | mb::IconInformation);
    }
}

void ListController::Reset() {
    // The load is abandoned before the state and the rows are cleared, so its end does not touch
    // them.
    AbandonLoading();
    state_.Reset();
    rows_.Clear();
}

void ListController::AddRow(const DefectRecord& record) {
    // Added without a refresh, so the count is updated by hand, and the selection is cleared so
    // that nothing shows as current.
    rows_.Model().AddRow(record);
    UpdateCountText();
    rows_.Selection().clearSelection();
}

void ListController::UpdateRow(const DefectRecord& record) {
    const int rows = rows_.RowCount();
    rows_.Model().UpdateRow(record);
    // The count is shown anew only when the update changed the number of rows, for example 40 rows
    // before and 39 after.
    if (rows_.RowCount() != rows)
        UpdateCountText();
}

void ListController::ShowRowOf(qint32 defectId) {
    const int row = rows_.Model().RowOf(defectId);
    if (row >= 0)
        rows_.SelectRow(row);
}

qint32 ListController::NextAfterDelete() const {
    const std::vector<int> selected = rows_.SelectedRows();
    // The last selected row is the reference: deleting rows 3 and 7 asks for the defect after row
    // 7. With nothing selected, the answer is -1.
    return selected.empty() ? -1 : rows_.NextAfterDelete(selected.back());
}

void ListController::RemoveRowOf(qint32 defectId) {
    const int row = rows_.Model().RowOf(defectId);
    // A defect without a row in the list is ignored.
    if (row < 0)
        return;
    rows_.Model().RemoveRow(row);
    UpdateCountText();
}

} // namespace quil
