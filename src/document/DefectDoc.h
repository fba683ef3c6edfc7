#pragma once

#include "ConnectionProvider.h"
#include "Countdowns.h"
#include "DefectListModel.h"
#include "DocumentFrame.h"
#include "UnreadTracker.h"
#include "UserSettings.h"
#include "base/UserPrompt.h"
#include "defects/DefectRecord.h"
#include "defects/ListQuery.h"
#include "defects/LookupLists.h"
#include "export/ListExport.h"
#include "filters_views/FilterCatalogue.h"
#include "filters_views/ViewSettings.h"
#include "storage/DataConnection.h"
#include "storage/DbTableRowset.h"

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

// The one model object of the running program: the open database, the current defect, the
// lookup lists, the list with its filter and view, the user's settings and the background
// activity. Windows talk to it through this API and hear from it through its signals.
class CDefectDoc : public QObject, public ConnectionProvider {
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
    void SetAutoLoginName(const QString& name) { autoLoginName_ = name; }
    const QString& AutoLoginName() const { return autoLoginName_; }
    void CloseDatabase();
    void ResetDocument();
    // A new document (and command 246 after ConfirmClose): back to the start state, then open
    // again, which starts with the administration dialog once a file was opened before.
    bool NewDocument();
    // Before the document closes: the view question, the user settings, the current record.
    bool ConfirmClose();
    db::Session& GetConnection() override;
    bool IsDatabaseOpen() const { return databaseOpen_; }
    bool IsLoggedIn() const { return loggedIn_; }
    qint32 LoggedInId() const { return loggedInId_; }
    QString CurrentUserText() const;
    const QString& DatabasePath() const { return databasePath_; }
    DataConnection& Connection() { return connection_; }
    void SetNotifier(DefectNotifier* notifier) { notifier_ = notifier; }
    // Runs after login when this workstation has no mail method; the mail options set it.
    void SetMailReminder(std::function<void()> reminder) { mailReminder_ = std::move(reminder); }
    // The workstation's settings store: a successful open writes the database and its user
    // there at once. Without one they are kept in memory only, until the settings are saved.
    void SetSettingsStore(std::function<std::unique_ptr<QSettings>()> open) {
        openSettingsStore_ = std::move(open);
    }

    // ---- lookup lists ----
    void LoadLookupLists(bool force);
    const LookupLists& Lookups() const { return lookups_; }

    // ---- the list ----
    // The list view attaches its header; without one the list is not loaded.
    void AttachListView(ListHeader* header);
    void DetachListView();
    bool HasListView() const { return header_ != nullptr; }
    DefectListModel& ListModel() { return model_; }
    QItemSelectionModel& Selection() { return selection_; }
    // Saves first (asking when ask is true), then reloads the list; false when it did not run.
    bool RefreshList(bool ask = true);
    ListWhere CurrentListWhere() const;
    void UpdateListRow(const DefectRecord& record);
    void OnRefreshCommand();

    // ---- filters and views ----
    const std::vector<ComboEntry>& FilterEntries() const { return filterEntries_; }
    const std::vector<ComboEntry>& ViewEntries() const { return viewEntries_; }
    qint32 CurrentFilterId() const { return currentFilterId_; }
    qint32 CurrentViewId() const { return currentViewId_; }
    bool FilterOn() const { return filterOn_; }
    bool MyDefects() const { return myDefects_; }
    const LoadedFilter& CurrentFilter() const { return currentFilter_; }
    ViewSettings& View() { return view_; }
    void FillFilterCombo();
    void FillViewCombo();
    void OnFilterSelected(qint32 filterId);
    void OnFilterSwitch(bool checked);
    void OnMyDefectsSwitch(bool checked);
    void OnViewSelected(qint32 viewId);
    void OnHeaderClick(int column);
    void OnToggleColumn(int index);
    bool ConfirmViewChanges();

    // ---- the current defect ----
    void AttachForm(DefectForm* form);
    void DetachForm();
    const DefectRecord& Record() const { return record_; }
    DefectRecord& Record() { return record_; }
    qint32 CurrentDefectId() const { return currentDefectId_; }
    bool IsRecordLoaded() const { return recordLoaded_; }
    // Saves, then makes the defect current. A defect that cannot be read is reported (an
    // exception) and the previous one stays current, in the form as in the document.
    void GoToDefect(qint32 id);
    void LoadRecordById(qint32 id);
    void ReloadCurrentRecord();
    bool SaveRecord(bool ask);
    // The user changed something in the form: the closing countdown starts over, so that the
    // connection never closes (saving in the background) under a user who is typing.
    void OnFormChanged();
    // A template belongs to its From: saving another user's template makes it one's own
    // after message 139, or is refused (without ask, refused without a question).
    bool ApplyTemplateOwnerRule(DefectRecord& record, bool ask);
    // A status chosen in the transition dialog: the history entry, then the status, and the
    // closed date stamped when the new status is "closed" (10) and emptied otherwise. A history
    // that would overflow refuses (an assertion) before anything changes.
    void ApplyStatusChange(qint32 newStatus, const QString& comment);
    // Now as an automation date, from the document's clock.
    double NowDate() const;
    void OnNewDefect();
    bool InsertNewDefect(const DefectRecord* templateRecord);
    void DeleteSelectedDefects();
    enum class ReadState { Read, Unread };
    void SetReadState(ReadState state);
    enum class Move { First, Last, Next, Previous };
    void MoveTo(Move move);
    // While a dialog about the current record is open the closing countdown waits.

    // The enabling rules of the document's commands.
    bool CanMoveTo(Move move) const;
    bool CanUndoOrSave() const;
    bool CanDelete() const;
    bool CanMarkRead() const;

    // ---- settings and background ----
    UserSettings& Settings() { return settings_; }
    bool SaveUserSettings();
    void StartCountdown(int countdown, bool on, std::optional<int> seconds = std::nullopt);
    void TouchCountdown(int countdown);
    void OnCountdown(int countdown);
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
    // opening (DefectDocOpen.cpp)
    // QuietlyFailed: a file tried without a name did not connect; the next one or the dialog.
    enum class Pass { Connected, ShowDialog, OpenAgain, QuietlyFailed };
    Pass RunOpenPass(bool quiet, bool fromDialog);
    bool AutoLogin();
    bool RunLoginLoop();
    LoginRequest BuildLoginRequest() const;
    void LoadUserSettings();

    // the list (DefectDocList.cpp)
    struct ListLoad {
        HRESULT opened = hr::Ok; // the query; the list is unchanged when it failed
        HRESULT read = hr::Ok;   // a move that failed after some rows were read
    };
    ListLoad LoadListRows(const QString& queryText, bool valid);
    void ShowCountText(int rows, bool filtered);
    // After rows were added or removed outside a refresh.
    void UpdateCountText();
    void SelectRow(int row);
    ListConditions CurrentConditions() const;
    void EnsureViewLoaded();

    void OnRowFocused(qint32 id);

    // editing (DefectDocEditing.cpp)
    bool ReadStoredDefect(qint32 id, db::TableRowset& rows, DefectRecord& record);
    bool SaveWithoutLoadedRecord(bool ask);
    void ApplySaveRules(DefectRecord& record) const;
    bool StoreEdits(const DefectRecord& edited, bool ask);
    HRESULT WriteOntoStoredVersion(const DefectRecord& edited, DefectRecord& written);
    bool ResolveFailedSave(HRESULT result, bool ask);
    qint32 InsertRecordRow(const DefectRecord& fresh);
    qint32 NextDefectAfterDelete(int lastDeleted) const;
    std::vector<DefectRecord> ReadTemplates();
    void ShowRecordInForm();
    void SetRecordLoaded(bool loaded);
    int FocusedRow() const;

    DocumentFrame& frame_;
    const Clock& clock_;
    LocalSettings& localSettings_;
    DefectNotifier* notifier_ = nullptr;
    std::function<void()> mailReminder_;
    std::function<std::unique_ptr<QSettings>()> openSettingsStore_;

    DataConnection connection_;
    db::TableRowset recordRows_;
    DefectRecord record_;
    // The current defect as it was last read from or written to the file: what another
    // workstation's save is compared against.
    DefectRecord readRecord_;
    LookupLists lookups_;
    qint64 lookupsLoadedAt_ = 0;
    ViewSettings view_;
    LoadedFilter currentFilter_;
    std::vector<ComboEntry> filterEntries_;
    std::vector<ComboEntry> viewEntries_;
    DefectListModel model_;
    QItemSelectionModel selection_;
    ListHeader* header_ = nullptr;
    DefectForm* form_ = nullptr;

    bool databaseOpen_ = false;
    bool openedBefore_ = false;
    bool loggedIn_ = false;
    QString databasePath_;
    QString autoLoginName_;
    qint32 loggedInId_ = 0;
    qint32 currentDefectId_ = 0;
    qint32 currentViewId_ = 1;
    qint32 currentFilterId_ = 1;
    bool filterOn_ = false;
    bool myDefects_ = false;
    // Whether the rows shown passed a filter or "My defects" (the count text's form).
    bool listFiltered_ = false;
    bool recordLoaded_ = false;
    UserSettings settings_;
    Countdowns countdowns_;
    // A list refresh or an export is running: the countdowns wait for the next tick.
    int busy_ = 0;
    UnreadTracker unread_;
    bool closedForIdleness_ = false;
};

} // namespace quil
