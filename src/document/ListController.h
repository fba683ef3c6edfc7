#pragma once

#include "ConnectionKeeper.h"
#include "DefectList.h"
#include "FilterRunRecord.h"
#include "ListLoader.h"
#include "ListState.h"
#include "LoggedInUser.h"

#include <QObject>
#include <functional>
#include <optional>

class QAbstractItemModel;

namespace quil {

class DocumentFrame;
class FilterOrganizer;
class ListHeader;
struct LocalSettings;
struct LookupLists;
struct UserSettings;
class UserPrompt;
class ViewOrganizer;

// What the list needs from whoever coordinates it with the current defect.
class ListHost {
public:
    // The current defect is saved before the list changes under it (asking the user when ask
    // is true); false when the save was refused and the edits stay.
    virtual bool SaveCurrentDefect(bool ask) = 0;
    // The lookup lists the rows show are read anew when they are old.
    virtual void FreshenLookups() = 0;
    virtual qint32 CurrentDefectId() const = 0;
    // Makes the defect current; -1 for none.
    virtual void GoToDefect(qint32 id) = 0;
    // The list was read: new entries addressed to the user may have come with it.
    virtual void ListRead() = 0;

protected:
    ~ListHost() = default;
};

// The defect list as the user chooses it: the filter and the view with their combo boxes, the
// switches and the quick search, the header's columns and sort order, the rows with the
// selection, and the count text in the status bar. A filter that cannot run falls back to the
// base condition with a message.
//
// The rows are read on a thread of their own (ListLoader) with the document's session. While
// they load nobody else uses that session: whoever asks the keeper for it (a save, a new
// defect, reading the current defect, the status dialog) first waits for the rest of the rows;
// what replaces or drops the list (a new refresh, closing the database) stops the load without
// a word; the countdowns wait, as for any refresh. The user may stop it (StopLoading): the rows
// read so far stay, and the count text says the list is incomplete.
class ListController : public QObject {
    Q_OBJECT
public:
    // streams: Refresh returns once the load has started, and the rows arrive through the
    // event loop (the window); otherwise Refresh returns with every row read.
    ListController(ConnectionKeeper& keeper, const LookupLists& lookups, const LoggedInUser& user,
                   LocalSettings& localSettings, const FilterRunRecord::StoreOpener& openStore,
                   DocumentFrame& frame, UserPrompt& prompt, ListHost& host, bool streams);

    // ---- the view ----
    // The list view attaches its header; without one the list is not loaded.
    void AttachView(ListHeader* header);
    void DetachView() { header_ = nullptr; }
    bool HasView() const { return header_ != nullptr; }
    // What the view shows: the rows through a read-only adapter, and the selection it shares.
    QAbstractItemModel& ViewModel() { return rows_.ViewModel(); }
    QItemSelectionModel& Selection() { return rows_.Selection(); }
    const DefectListModel& Model() const { return rows_.Model(); }
    const ListState& State() const { return state_; }
    ListWhere CurrentWhere() const;
    // The list query a refresh runs now, with the select of the columns shown.
    ListWhere CurrentQuery() const;
    // The defects selected, in list order.
    std::vector<qint32> SelectedDefectIds() const;

    // ---- reading ----
    // Saves first (asking when ask is true), then reads the rows; false when it did not run.
    bool Refresh(bool ask = true);
    bool IsLoading() const { return loader_.IsRunning(); }
    // The user stops the load: the rows read so far stay, and the count text says so.
    void StopLoading();
    // Waits for the rest of the rows.
    void FinishLoading();
    // Stops the load without a word: the list is replaced or closed anyway.
    void AbandonLoading();
    void FillFilterCombo();
    void FillViewCombo();

    // ---- the user's choices; each reads the list anew ----
    void ChooseFilter(qint32 filterId);
    // `show` runs the Organize Filters dialog over the organizer, which keeps the connection
    // open. Afterwards the combo box is filled again, then the filter is chosen again as the
    // combo box now selects it (none when it was deleted).
    void OrganizeFilters(const std::function<void(FilterOrganizer&)>& show);
    void SwitchFilter(bool on);
    void SwitchMyDefects(bool on);
    // The words typed in the search field narrow the list; an empty text shows it whole.
    void Search(const QString& text);
    // What an empty list says in place of its rows when the quick search found nothing;
    // empty otherwise.
    QString NoMatchText() const;
    void ChooseView(qint32 viewId);
    void SortByHeader(int column);
    void ToggleColumn(int index);
    std::vector<ColumnsMenuItem> ColumnsMenu();
    // Offers to store a changed layout; false when the user cancelled.
    bool ConfirmViewChanges();
    // Once the view's changes are confirmed, `show` runs the organize views dialog over the
    // organizer. Afterwards the combo box shows the views as they are; a current view that was
    // deleted gives way to the default view at once.
    void OrganizeViews(const std::function<void(ViewOrganizer&)>& show);

    using Move = DefectList::Move;
    bool CanMoveTo(Move move) const;
    // Saves, then focuses the row the move lands on.
    void MoveTo(Move move);
    bool CanDelete() const;

    // ---- what the document changes outside a refresh ----
    void Restore(const UserSettings& settings);
    void Remember(UserSettings& settings) const;
    // At the opening: a filter whose last run did not finish stays off, with a message.
    void LeaveOffUnfinishedFilter();
    void Reset();
    void LookupsChanged() { rows_.Model().LookupsChanged(); }
    // A new defect's row, with nothing selected until it becomes current.
    void AddRow(const DefectRecord& record);
    // The row shows the record; a row the record no longer belongs in leaves the list.
    void UpdateRow(const DefectRecord& record);
    void ShowRowOf(qint32 defectId);
    // After the defects of the selected rows were deleted from the database: the defect that
    // becomes current, the one below the last deleted, else the nearest one above.
    qint32 NextAfterDelete() const;
    void RemoveRowOf(qint32 defectId);
    // After rows were added or removed outside a refresh, or after the status bar said
    // something else.
    void UpdateCountText();

signals:
    // The list wants this row shown.
    void scrollToRow(int row);
    // The list loads anew: its view starts again at the left edge.
    void listReloading();
    // The list has loaded so many rows: the view may repaint now.
    void listProgress(int rows);
    // A load began or ended: stopping it is possible while it runs.
    void loadingChanged(bool loading);
    void filterComboChanged();
    void viewComboChanged();
    // The user focused the row of this defect.
    void rowFocused(qint32 id);
    // The count text was shown anew: what the list says when empty may have changed.
    void counted();

private:
    void StartLoad(db::Session& session, ListWhere query);
    void RowsRead(const ListRowBatch& rows);
    void LoadEnded(ListLoader::Outcome outcome);
    void FiltersOrganized();
    ListConditions CurrentConditions() const;
    // Rows read without a column the header now shows would show it blank: they go, until the
    // list is read anew.
    void DropRowsMissingShownColumns();
    void ShowCountText(int rows);
    QString CountText(int rows);
    void SelectCurrentOrFirst();

    ConnectionKeeper& keeper_;
    const LoggedInUser& user_;
    LocalSettings& localSettings_;
    DocumentFrame& frame_;
    UserPrompt& prompt_;
    ListHost& host_;
    ListState state_;
    FilterRunRecord filterRuns_;
    DefectList rows_;
    ListHeader* header_ = nullptr;
    // Whether the rows shown passed a filter or "My defects" (the count text's form).
    bool filtered_ = false;
    // Whether the quick search narrowed them.
    bool searched_ = false;
    // Whether the user stopped the load of the rows shown.
    bool incomplete_ = false;

    // The load running, what it reads and what its end has to do.
    const bool streams_;
    ListLoader loader_;
    ListWhere query_;
    std::optional<ScopedCount> busy_;
    bool viewLoaded_ = false;
    bool filterRunOpen_ = false;
    // Why the filter was refused, said once the list without it has loaded.
    std::optional<QString> refusal_;
    bool abandoning_ = false;
};

} // namespace quil
