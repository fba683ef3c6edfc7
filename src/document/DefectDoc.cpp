#include "DefectDoc.h"

#include "Clock.h"
#include "DefectForm.h"
#include "base/Check.h"
#include "base/ContextTrace.h"
#include "base/DatabaseAddress.h"
#include "base/FailureGuards.h"
#include "base/MessageIds.h"
#include "base/Result.h"
#include "storage/AttachmentRoots.h"
#include "storage/SystemSettings.h"
#include "workstation/LocalSettings.h"

#include <QSettings>

namespace quil {

CDefectDoc::CDefectDoc(DocumentFrame& frame, const Clock& clock, LocalSettings& localSettings,
                       QObject* parent)
    : QObject(parent), frame_(frame), clock_(clock), localSettings_(localSettings),
      keeper_(clock, &frame), opening_(keeper_, frame, localSettings, lookups_, *this),
      rows_(lookups_), current_(keeper_, lookups_, clock, *this), offline_(frame, [this] {
          // Counted once the operation that reached the database again has finished
          // with it.
          QMetaObject::invokeMethod(
              this, [this] { RunCommandGuarded([this] { UpdateCountText(); }); },
              Qt::QueuedConnection);
      }) {
    // A connection opened again may find the lists changed meanwhile.
    keeper_.SetReconnected([this] { lookupsLoadedAt_ = 0; });
    keeper_.SetOnlineChanged([this](bool online) { offline_.Show(online); });
    // The row that gains the focus makes its defect current. It runs as a command of its own:
    // a failure is reported here and never travels through the selection model.
    connect(&rows_.Selection(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    RunCommandGuarded(
                        [this, id = rows_.Model().DefectIdAt(current.row())] { OnRowFocused(id); });
            });
    connect(&rows_, &DefectList::scrollToRow, this, &CDefectDoc::scrollToRow);
    connect(&rows_, &DefectList::listReloading, this, &CDefectDoc::listReloading);
    connect(&rows_, &DefectList::listProgress, this, &CDefectDoc::listProgress);
    ResetDocument();
}

CDefectDoc::~CDefectDoc() = default;

void CDefectDoc::ResetDocument() {
    closedForIdleness_ = false;
    if (databaseOpen_)
        CloseDatabase();
    keeper_.Reset();
    lookupsLoadedAt_ = 0;
    loggedIn_ = false;
    current_.Reset();
    opening_.Reset();
    unread_.Invalidate();
    list_.Reset();
    databaseOpen_ = false;
    rows_.Clear();
}

bool CDefectDoc::OpenDatabase(const QString& path) {
    databaseOpen_ = false;
    // Nothing closes the connection while the sequence asks its questions.
    const ScopedCount opening = keeper_.KeepOpen();
    const std::optional<qint32> user = opening_.Run(path);
    if (!user)
        return false;
    loggedInId_ = *user;
    loggedIn_ = true;
    RecordAttachmentRoot();
    keeper_.SetLoggedIn(true);
    current_.SetLoggedInId(loggedInId_);
    LoadUserSettings();
    const StakeholderEntry* entry = FindStakeholder(lookups_, loggedInId_);
    check::abort_if(!entry, "login error - no such stakeholder");
    RememberOpenedDatabase(localSettings_, DatabasePath(), entry->loginName);
    if (openSettingsStore_)
        SaveOpenedDatabase(localSettings_, *openSettingsStore_());
    if (localSettings_.mail.method == MailMethod::NotConfigured && mailReminder_)
        mailReminder_();

    databaseOpen_ = true;
    frame_.DatabaseOpened();
    return true;
}

void CDefectDoc::OnRowFocused(qint32 id) {
    // When the defect did not become current (a refused save, a failed read), the list
    // returns to the row of the one that stayed, once the selection model has finished
    // telling everyone about the row it left.
    const auto returnToCurrent = [this, id] {
        QMetaObject::invokeMethod(
            this,
            [this, id] {
                const int row = rows_.Model().RowOf(current_.Id());
                if (current_.Id() != id && row >= 0)
                    rows_.SelectRow(row);
            },
            Qt::QueuedConnection);
    };
    try {
        GoToDefect(id);
    } catch (...) {
        returnToCurrent();
        throw;
    }
    returnToCurrent();
}

bool CDefectDoc::NewDocument() {
    ResetDocument();
    return OpenDatabase(QString());
}

void CDefectDoc::CloseDatabase() {
    if (!keeper_.IsConnected())
        return;
    keeper_.Connection().CloseConnection();
    lookupsLoadedAt_ = 0;
    if (closedForIdleness_) {
        // Said before the form greys, so that the form can keep the focus for its notice.
        frame_.SetStatusText(IdleCloseText(settings_.AutoCloseDB));
        emit closedForIdleness(settings_.AutoCloseDB);
    }
    current_.PutAway();
    emit editStateChanged();
}

bool CDefectDoc::ConfirmClose() {
    try {
        return ConfirmViewChanges() && SaveUserSettings() && SaveRecord(true);
    } catch (const database_unavailable&) {
        // Without the database nothing can be stored: the user may still end the program
        // rather than be held in it until the database is back.
        return OfflineNotice::CloseWithoutDatabase();
    }
}

QString CDefectDoc::CurrentUserText() const {
    const StakeholderEntry* user = FindStakeholder(lookups_, loggedInId_);
    return user ? StakeholderDisplayName(*user) : QString();
}

void CDefectDoc::LoadLookupLists(bool force) {
    const qint64 now = clock_.NowSeconds();
    if (!force && now - lookupsLoadedAt_ <= 15)
        return;
    quil::ReadLookupLists(lookups_, [this]() -> db::Session& { return GetConnection(); });
    lookupsLoadedAt_ = now;
    rows_.Model().LookupsChanged();
}

void CDefectDoc::LoadUserSettings() {
    ContextGuard context("Loading user settings");
    const std::optional<UserSettings> stored = ReadUserSettings(GetConnection(), loggedInId_);
    settings_ = stored.value_or(UserSettings{});
    settings_.UserId = loggedInId_;
    keeper_.SetMinutes(settings_.AutoCloseDB, settings_.AutoRefreshList);
    list_.Restore(settings_);
    if (list_.FilterOn() && filterRuns_.LeftUnfinished(DatabasePath(), list_.FilterId())) {
        // It might stop the program again before the window could be used.
        list_.SwitchFilter(false);
        ShowMessage(msg::FilterLeftOff, mb::Ok | mb::IconInformation);
    }
    if (stored && stored->LastDefectId)
        GoToDefect(*stored->LastDefectId);
    StartCountdown(Countdown::CloseConnection, true);
    StartCountdown(Countdown::RefreshList, true);
}

bool CDefectDoc::SaveUserSettings() {
    ContextGuard context("Saving user settings");
    if (!databaseOpen_)
        return true;
    settings_.UserId = loggedInId_;
    settings_.LastDefectId = current_.Id();
    list_.Remember(settings_);
    return WriteUserSettings(GetConnection(), settings_, clock_.NowDate());
}

void CDefectDoc::ApplyUserSettings(const UserSettings& settings) {
    settings_ = settings;
    keeper_.SetMinutes(settings_.AutoCloseDB, settings_.AutoRefreshList);
}

void CDefectDoc::SetHotkey(qint32 hotkey) {
    settings_.Hotkey = hotkey;
    frame_.RegisterHotkey(hotkey);
}

CHResult CDefectDoc::ReloadSharedSettings() {
    CHResult result = LoadSystemSettings(keeper_.Connection());
    RecordAttachmentRoot();
    return result;
}

CHResult CDefectDoc::StoreSharedOptions(const SharedOptions& options) {
    CHResult result = SaveSharedOptions(keeper_.Connection(), options);
    RecordAttachmentRoot();
    return result;
}

void CDefectDoc::SetWorkstationAttachmentRoot(const QString& folder) {
    quil::SetWorkstationAttachmentRoot(localSettings_, DatabasePath(), folder);
    RecordAttachmentRoot();
}

void CDefectDoc::RecordAttachmentRoot() {
    if (!IsServerAddress(DatabasePath()))
        return;
    SetServerAttachmentRoot(
        DatabasePath(),
        EffectiveAttachmentRoot(quil::WorkstationAttachmentRoot(localSettings_, DatabasePath()),
                                SharedSettings().attachmentRoot));
}

void CDefectDoc::AttachListView(ListHeader* header) {
    header_ = header;
    FillViewCombo();
    FillFilterCombo();
}

void CDefectDoc::DetachListView() {
    header_ = nullptr;
}

void CDefectDoc::AttachForm(DefectForm* form) {
    frame_.RegisterHotkey(settings_.Hotkey);
    current_.AttachForm(form);
    ReloadCurrentRecord();
}

void CDefectDoc::DetachForm() {
    current_.AttachForm(nullptr);
}

void CDefectDoc::GoToDefect(qint32 id) {
    if (current_.GoTo(id))
        emit currentDefectChanged(id);
}

double CDefectDoc::NowDate() const {
    return clock_.NowDate();
}

void CDefectDoc::OnFormChanged() {
    if (loggedIn_)
        keeper_.TouchCountdown(Countdown::CloseConnection);
}

void CDefectDoc::DefectLoaded(bool loaded) {
    if (loaded && closedForIdleness_) {
        // A defect shows again: the status bar counts the list instead of saying why not.
        closedForIdleness_ = false;
        UpdateCountText();
    }
    emit editStateChanged();
}

void CDefectDoc::DefectSaved(const DefectRecord& record, bool othersKept) {
    unread_.RememberOwnChange(record.Defect_ID, record.Modified);
    UpdateListRow(record);
    if (othersKept)
        frame_.SetStatusText(QStringLiteral("Saved. Another user had changed other fields of "
                                            "this defect meanwhile; their changes were kept too."));
    emit editStateChanged();
    // The mail goes last: a mail that cannot be sent (an addressee nobody knows) is reported
    // without keeping the list and the commands from showing the defect as saved.
    if (notifier_) {
        WaitCursor waitCursor;
        notifier_->SendNotification(record, localSettings_.includeAttachments);
    }
}

void CDefectDoc::DefectReadAgain(const DefectRecord& record) {
    // The list row shows what was just read, as the form does.
    if (rows_.Model().RowOf(record.Defect_ID) >= 0)
        UpdateListRow(record);
}

} // namespace quil
