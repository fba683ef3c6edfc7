#pragma once

#include "ConnectionKeeper.h"
#include "CurrentDefect.h"
#include "DefectList.h"
#include "DefectNotifier.h"
#include "DocumentFrame.h"
#include "DocumentSettings.h"
#include "DocumentSetup.h"
#include "ListController.h"
#include "LoggedInUser.h"
#include "OfflineNotice.h"
#include "OpenSequence.h"
#include "UnreadTracker.h"
#include "attachments/DefectAttachments.h"
#include "defects/DefectRecord.h"
#include "defects/LookupLists.h"
#include "export/ListExport.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace quil {

class Clock;
class DefectForm;
class LookupTableEditor;
class UserPrompt;
class ManualMailWindow;
struct LocalSettings;

// The one model object of the running program. It coordinates the parts that hold the state:
// the connection keeper, the opening sequence, the list's filter and view, and the current
// defect. Windows change it only through the operations below and hear from it through its
// signals.
class CDefectDoc : public QObject,
                   public ConnectionProvider,
                   private CurrentDefectEvents,
                   private ListHost,
                   private OpeningHost {
    Q_OBJECT
public:
    CDefectDoc(DocumentFrame& frame, const Clock& clock, LocalSettings& localSettings,
               UserPrompt& prompt, DocumentSetup setup = {}, QObject* parent = nullptr);
    ~CDefectDoc() override;
    CDefectDoc(const CDefectDoc&) = delete;
    CDefectDoc& operator=(const CDefectDoc&) = delete;

    // ---- opening and login ----
    // The whole open-and-login sequence; an empty path means no name was given: then the
    // database opened last and "default.quil" are tried quietly before the dialog. A login
    // name given (the command line's) logs in without the login dialog.
    bool OpenDatabase(const QString& path, const QString& autoLoginName = {});
    void CloseDatabase() override;
    void ResetDocument();
    // A new document (and command 246 after ConfirmClose): back to the start state, then open
    // again, which starts with the administration dialog once a file was opened before.
    bool NewDocument();
    // Before the document closes: the view question, the user settings, the current record.
    // When the database cannot be reached for them, the user decides whether to close anyway.
    bool ConfirmClose();
    bool IsDatabaseOpen() const { return databaseOpen_; }
    const LoggedInUser& User() const { return user_; }
    QString CurrentUserText() const;
    const QString& DatabasePath() const { return opening_.DatabasePath(); }

    // ---- the connection, for the dialogs that use it ----
    db::Session& GetConnection() override { return keeper_.GetConnection(); }
    // While a dialog about the database is open the automatic close waits.
    [[nodiscard]] ScopedCount KeepOpen() override { return keeper_.KeepOpen(); }
    // Taken by whatever shows a dialog that waits for an answer.
    [[nodiscard]] ScopedCount DialogOpen() { return keeper_.DialogOpen(); }
    const ConnectionKeeper& Keeper() const { return keeper_; }

    // ---- lookup lists ----
    void LoadLookupLists(bool force);
    const LookupLists& Lookups() const { return lookups_; }
    // `show` runs the setup lists dialog over the editor, which keeps the connection open.
    // Afterwards the lookup lists are read anew, then the combo boxes, the list and the defect.
    void SetupLists(const std::function<void(LookupTableEditor&)>& show);

    // ---- the list: the filter and view, the rows and the selection ----
    ListController& List() { return list_; }
    const ListController& List() const { return list_; }
    // Saves the current defect, then reads the combo boxes, the list and the defect anew.
    void OnRefreshCommand();

    // ---- the current defect ----
    // Reading it, saving it and changing its status; making another defect current goes
    // through GoToDefect, which the window hears of.
    CurrentDefect& Current() { return current_; }
    const CurrentDefect& Current() const { return current_; }
    void AttachForm(DefectForm* form);
    void DetachForm();
    // The current defect's attachments, for the attachments page.
    DefectAttachments CurrentAttachments() const {
        return {DatabasePath(),
                current_.IsLoaded() ? std::optional(current_.Record().Defect_ID) : std::nullopt};
    }
    // Saves, then makes the defect current. A defect that cannot be read is reported (an
    // exception) and the previous one stays current, in the form as in the document.
    void GoToDefect(qint32 id) override;
    // The user changed something in the form: the closing countdown starts over, so that the
    // connection never closes (saving in the background) under a user who is typing.
    void OnFormChanged();
    // Now as an automation date, from the document's clock.
    double NowDate() const;
    void OnNewDefect();
    bool InsertNewDefect(const DefectRecord* templateRecord);
    void DeleteSelectedDefects();
    // Saves, then mails the defects selected in the list by hand (ManualMailBatch), each made
    // current in turn; the window shows the send dialog and the progress.
    void SendMailForSelection(ManualMailWindow& window);

    // ---- settings and background ----
    // The user's settings, the shared ones and this workstation's attachment folder.
    DocumentSettings& Settings() { return settings_; }
    const DocumentSettings& Settings() const { return settings_; }
    bool SaveUserSettings();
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
    // what the list asks (ListHost)
    bool SaveCurrentDefect(bool ask) override { return current_.Save(ask); }
    void FreshenLookups() override { LoadLookupLists(false); }
    qint32 CurrentDefectId() const override { return current_.Id(); }
    void ListRead() override { TestForNewUnreadEntries(); }

    void LoadUserSettings();
    // The refresh countdown's work: saves in the background, then reads the list anew.
    void RefreshInBackground();
    void OnRowFocused(qint32 id);

    DocumentFrame& frame_;
    const Clock& clock_;
    LocalSettings& localSettings_;
    UserPrompt& prompt_;
    const DocumentSetup setup_;

    LoggedInUser user_;
    ConnectionKeeper keeper_;
    LookupLists lookups_;
    qint64 lookupsLoadedAt_ = 0;
    OpenSequence opening_;
    ListController list_;
    CurrentDefect current_;
    OfflineNotice offline_;

    DocumentSettings settings_;

    bool databaseOpen_ = false;
    UnreadTracker unread_;
    bool closedForIdleness_ = false;
    // Made last, over the parts it reads.
    std::unique_ptr<DefectNotifier> notifier_;
};

} // namespace quil
