#pragma once

#include "ConnectionKeeper.h"
#include "CurrentDefect.h"
#include "DefectList.h"
#include "DefectNotifier.h"
#include "DocumentFrame.h"
#include "FilterRunRecord.h"
#include "ListState.h"
#include "OfflineNotice.h"
#include "OpenSequence.h"
#include "UnreadTracker.h"
#include "UserSettings.h"
#include "attachments/DefectAttachments.h"
#include "defects/DefectRecord.h"
#include "defects/ListQuery.h"
#include "defects/LookupLists.h"
#include "export/ListExport.h"

#include <QItemSelectionModel>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace quil {

class Clock;
class DefectForm;
class ListHeader;
struct LocalSettings;
class ViewOrganizer;

// The one model object of the running program. It coordinates the parts that hold the state:
// the connection keeper, the opening sequence, the list's filter and view, and the current
// defect. Windows change it only through the operations below and hear from it through its
// signals.
class CDefectDoc : public QObject,
                   public ConnectionProvider,
                   private CurrentDefectEvents,
                   private OpeningHost {
    Q_OBJECT
public:
    CDefectDoc(DocumentFrame& frame, const Clock& clock, LocalSettings& localSettings,
               QObject* parent = nullptr);
    ~CDefectDoc() override;
    CDefectDoc(const CDefectDoc&) = delete;
    CDefectDoc& operator=(const CDefectDoc&) = delete;

    // ---- opening and login ----
    // The whole open-and-login sequence; an empty path means no name was given: then the
    // database opened last and "default.quil" are tried quietly before the dialog.
    bool OpenDatabase(const QString& path);
    void SetAutoLoginName(const QString& name) { opening_.SetAutoLoginName(name); }
    const QString& AutoLoginName() const { return opening_.AutoLoginName(); }
    void CloseDatabase() override;
    void ResetDocument();
    // A new document (and command 246 after ConfirmClose): back to the start state, then open
    // again, which starts with the administration dialog once a file was opened before.
    bool NewDocument();
    // Before the document closes: the view question, the user settings, the current record.
    // When the database cannot be reached for them, the user decides whether to close anyway.
    bool ConfirmClose();
    bool IsDatabaseOpen() const { return databaseOpen_; }
    bool IsLoggedIn() const { return loggedIn_; }
    qint32 LoggedInId() const { return loggedInId_; }
    QString CurrentUserText() const;
    const QString& DatabasePath() const { return opening_.DatabasePath(); }
    void SetNotifier(DefectNotifier* notifier) { notifier_ = notifier; }
    // Runs after login when this workstation has no mail method; the mail options set it.
    void SetMailReminder(std::function<void()> reminder) { mailReminder_ = std::move(reminder); }
    // The workstation's settings store: a successful open writes the database and its user
    // there at once. Without one they are kept in memory only, until the settings are saved.
    void SetSettingsStore(std::function<std::unique_ptr<QSettings>()> open) {
        openSettingsStore_ = std::move(open);
    }

    // ---- the connection, for the dialogs that use it ----
    db::Session& GetConnection() override { return keeper_.GetConnection(); }
    // While a dialog about the database is open the automatic close waits.
    [[nodiscard]] ScopedCount KeepOpen() override { return keeper_.KeepOpen(); }
    const ConnectionKeeper& Keeper() const { return keeper_; }

    // ---- lookup lists ----
    void LoadLookupLists(bool force);
    const LookupLists& Lookups() const { return lookups_; }

    // ---- the list ----
    // The list view attaches its header; without one the list is not loaded. The view shows
    // the document's model and shares its selection.
    void AttachListView(ListHeader* header);
    void DetachListView();
    bool HasListView() const { return header_ != nullptr; }
    DefectListModel& ListModel() { return rows_.Model(); }
    QItemSelectionModel& Selection() { return rows_.Selection(); }
    // Saves first (asking when ask is true), then reloads the list; false when it did not run.
    bool RefreshList(bool ask = true);
    ListWhere CurrentListWhere() const;
    void UpdateListRow(const DefectRecord& record);
    void OnRefreshCommand();

    // ---- filters and views ----
    const ListState& List() const { return list_; }
    void FillFilterCombo();
    void FillViewCombo();
    // After the Organize Filters dialog: the combo box is filled again, then the filter is
    // chosen again as the combo box now selects it (none when it was deleted).
    void FiltersOrganized();
    void OnFilterSelected(qint32 filterId);
    void OnFilterSwitch(bool checked);
    void OnMyDefectsSwitch(bool checked);
    // The words typed in the search field narrow the list; an empty text shows it whole.
    void OnQuickSearch(const QString& text);
    void OnViewSelected(qint32 viewId);
    void OnHeaderClick(int column);
    void OnToggleColumn(int index);
    std::vector<ColumnsMenuItem> ColumnsMenu();
    bool ConfirmViewChanges();
    // Once the view's changes are confirmed, `show` runs the organize views dialog over the
    // organizer. Afterwards the combo box shows the views as they are; a current view that was
    // deleted gives way to the default view at once.
    void OrganizeViews(const std::function<void(ViewOrganizer&)>& show);

    // ---- the current defect ----
    void AttachForm(DefectForm* form);
    void DetachForm();
    const DefectRecord& Record() const { return current_.Record(); }
    qint32 CurrentDefectId() const { return current_.Id(); }
    bool IsRecordLoaded() const { return current_.IsLoaded(); }
    // The current defect's attachments, for the attachments page.
    DefectAttachments CurrentAttachments() const {
        return {DatabasePath(),
                current_.IsLoaded() ? std::optional(Record().Defect_ID) : std::nullopt};
    }
    // Saves, then makes the defect current. A defect that cannot be read is reported (an
    // exception) and the previous one stays current, in the form as in the document.
    void GoToDefect(qint32 id);
    void LoadRecordById(qint32 id) { current_.Load(id); }
    void ReloadCurrentRecord() { current_.Reload(); }
    bool SaveRecord(bool ask) { return current_.Save(ask); }
    // The form's page was edited into a copy of the record; it becomes the record.
    void TakePageEdits(const DefectRecord& edited) { current_.TakePageEdits(edited); }
    // The user changed something in the form: the closing countdown starts over, so that the
    // connection never closes (saving in the background) under a user who is typing.
    void OnFormChanged();
    // The status chosen for `defectId`. False when that defect is no longer current or its
    // history has no room for the entry: the user was told, nothing changed.
    bool ApplyStatusChange(qint32 defectId, qint32 newStatus, const QString& comment) {
        return current_.ApplyStatusChange(defectId, newStatus, comment);
    }
    // Now as an automation date, from the document's clock.
    double NowDate() const;
    void OnNewDefect();
    bool InsertNewDefect(const DefectRecord* templateRecord);
    void DeleteSelectedDefects();
    // The defects selected in the list, in list order.
    std::vector<qint32> SelectedDefectIds() const;
    // Mails the current defect by hand; false when it was not sent (or nothing sends mail).
    bool SendManualMail(const ManualMail& mail);
    using ReadState = CurrentDefect::ReadState;
    void SetReadState(ReadState state) { current_.SetReadState(state); }
    using Move = DefectList::Move;
    void MoveTo(Move move);

    // The enabling rules of the document's commands.
    bool CanMoveTo(Move move) const;
    bool CanUndoOrSave() const { return current_.IsModified(); }
    bool CanDelete() const;
    bool CanMarkRead() const { return current_.CanMarkRead(); }

    // ---- settings and background ----
    const UserSettings& Settings() const { return settings_; }
    // The user's options as the options dialog sets them: the countdowns follow at once.
    void ApplyUserSettings(const UserSettings& settings);
    // A new hotkey for a new defect, registered with the frame at once.
    void SetHotkey(qint32 hotkey);
    bool SaveUserSettings();
    // The settings every user shares, as read last from the database: the mail template and
    // the tools among them.
    const SystemSettings& SharedSettings() const { return keeper_.Connection().Settings(); }
    // Reads them anew: another workstation may have changed them since.
    CHResult ReloadSharedSettings();
    // Writes the options every user shares at once, and nothing of the compaction record.
    CHResult StoreSharedOptions(const SharedOptions& options);
    // This workstation's folder for a server database's attachments, in force at once; empty
    // gives the database's own folder back.
    void SetWorkstationAttachmentRoot(const QString& folder);
    void StartCountdown(Countdown countdown, bool on, std::optional<int> seconds = std::nullopt);
    void OnCountdown(Countdown countdown);
    bool TestForNewUnreadEntries();
    // After the automatic close: opens the connection again and reads the current defect
    // anew, as a click or a key in the greyed form asks.
    void ReopenAfterIdleClose();
    // The current defect was put away by the automatic close; the greyed form says so.
    bool IsClosedForIdleness() const { return closedForIdleness_; }
    // Why the form is greyed after the automatic close of an idle connection.
    static QString IdleCloseText(int minutes);

    // ---- export ----
    // Writes the current list to the file; the format follows the extension.
    void ExportList(const QString& path, const ExportProgress& progress = {});

signals:
    void currentDefectChanged(qint32 id);
    // The list wants this row shown.
    void scrollToRow(int row);
    // The list loads anew: its view starts again at the left edge.
    void listReloading();
    // The list has loaded so many rows: the view may repaint now.
    void listProgress(int rows);
    void filterComboChanged();
    void viewComboChanged();
    void editStateChanged();
    // The idle connection was closed after so many minutes: the form says why it greys.
    void closedForIdleness(int minutes);

private:
    // what the current defect tells (CurrentDefectEvents)
    void DefectLoaded(bool loaded) override;
    void DefectSaved(const DefectRecord& record, bool othersKept) override;
    void DefectReadAgain(const DefectRecord& record) override;
    // what the opening asks (OpeningHost)
    void ReadLookupLists() override { LoadLookupLists(true); }

    void LoadUserSettings();
    // The refresh countdown's work: saves in the background, then reads the list anew.
    void RefreshInBackground();
    // After the shared or the workstation's settings were read or changed: a server database's
    // attachment folder in force, for everyone who asks by the address.
    void RecordAttachmentRoot();
    void OnRowFocused(qint32 id);

    // the list (DefectDocList.cpp)
    ListConditions CurrentConditions() const;
    void ShowCountText(int rows);
    // After rows were added or removed outside a refresh.
    void UpdateCountText();

    DocumentFrame& frame_;
    const Clock& clock_;
    LocalSettings& localSettings_;
    DefectNotifier* notifier_ = nullptr;
    std::function<void()> mailReminder_;
    std::function<std::unique_ptr<QSettings>()> openSettingsStore_;

    ConnectionKeeper keeper_;
    LookupLists lookups_;
    qint64 lookupsLoadedAt_ = 0;
    OpenSequence opening_;
    ListState list_;
    FilterRunRecord filterRuns_{localSettings_, openSettingsStore_};
    DefectList rows_;
    ListHeader* header_ = nullptr;
    // Whether the rows shown passed a filter or "My defects" (the count text's form).
    bool listFiltered_ = false;
    // Whether the quick search narrowed them.
    bool listSearched_ = false;
    CurrentDefect current_;
    OfflineNotice offline_;

    bool databaseOpen_ = false;
    bool loggedIn_ = false;
    qint32 loggedInId_ = 0;
    UserSettings settings_;
    UnreadTracker unread_;
    bool closedForIdleness_ = false;
};

} // namespace quil
