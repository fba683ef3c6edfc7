#include "DefectDoc.h"

#include "Clock.h"
#include "DefectForm.h"
#include "base/Check.h"
#include "base/ContextTrace.h"
#include "base/DatabaseAddress.h"
#include "base/FailureGuards.h"
#include "base/Result.h"
#include "organizers/LookupTableEditor.h"
#include "storage/AttachmentRoots.h"
#include "storage/SystemSettings.h"
#include "workstation/LocalSettings.h"

#include <QSettings>

namespace quil {

CDefectDoc::CDefectDoc(DocumentFrame& frame, const Clock& clock, LocalSettings& localSettings,
                       UserPrompt& prompt, DocumentSetup setup, QObject* parent)
    : QObject(parent), frame_(frame), clock_(clock), localSettings_(localSettings), prompt_(prompt),
      setup_(std::move(setup)), keeper_(clock, &frame, user_),
      opening_(keeper_, frame, localSettings, prompt, lookups_, *this),
      list_(keeper_, lookups_, user_, localSettings, setup_.openSettingsStore, frame, prompt, *this,
            setup_.listStreams),
      current_(keeper_, lookups_, clock, user_, prompt, *this),
      offline_(frame, prompt,
               [this] {
                   // Counted once the operation that reached the database again has finished
                   // with it.
                   QMetaObject::invokeMethod(
                       this, [this] { RunCommandGuarded([this] { list_.UpdateCountText(); }); },
                       Qt::QueuedConnection);
               }),
      settings_(keeper_, frame, clock, localSettings, prompt, opening_.DatabasePath(),
                setup_.openSettingsStore) {
    // A connection opened again may find the lists changed meanwhile.
    keeper_.SetReconnected([this] { lookupsLoadedAt_ = 0; });
    keeper_.SetOnlineChanged([this](bool online) { offline_.Show(online); });
    // The row that gains the focus makes its defect current. It runs as a command of its own:
    // a failure is reported here and never travels through the selection model.
    connect(&list_, &ListController::rowFocused, this,
            [this](qint32 id) { RunCommandGuarded([this, id] { OnRowFocused(id); }); });
    if (setup_.makeNotifier)
        notifier_ = setup_.makeNotifier(MailSources{
            keeper_.Connection().Settings(), opening_.DatabasePath(), lookups_, user_, frame_});
    ResetDocument();
}

CDefectDoc::~CDefectDoc() = default;

void CDefectDoc::ResetDocument() {
    closedForIdleness_ = false;
    if (databaseOpen_)
        CloseDatabase();
    keeper_.Reset();
    lookupsLoadedAt_ = 0;
    user_.LogOut();
    current_.Reset();
    opening_.Reset();
    unread_.Invalidate();
    list_.Reset();
    databaseOpen_ = false;
}

bool CDefectDoc::OpenDatabase(const QString& path, const QString& autoLoginName) {
    databaseOpen_ = false;
    // Nothing closes the connection while the sequence asks its questions.
    const ScopedCount opening = keeper_.KeepOpen();
    const std::optional<qint32> user = opening_.Run(path, autoLoginName);
    if (!user)
        return false;
    user_.LogIn(*user);
    settings_.RecordAttachmentRoot();
    LoadUserSettings();
    const StakeholderEntry* entry = FindStakeholder(lookups_, user_.Id());
    check::abort_if(!entry, "login error - no such stakeholder");
    RememberOpenedDatabase(localSettings_, DatabasePath(), entry->loginName);
    if (setup_.openSettingsStore)
        SaveOpenedDatabase(localSettings_, *setup_.openSettingsStore());
    if (localSettings_.mail.method == MailMethod::NotConfigured && setup_.mailReminder)
        setup_.mailReminder();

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
                if (current_.Id() != id)
                    list_.ShowRowOf(current_.Id());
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
    list_.AbandonLoading();
    if (!keeper_.IsConnected())
        return;
    keeper_.Connection().CloseConnection();
    lookupsLoadedAt_ = 0;
    if (closedForIdleness_) {
        // Said before the form greys, so that the form can keep the focus for its notice.
        frame_.SetStatusText(IdleCloseText(settings_.User().AutoCloseDB));
        emit closedForIdleness(settings_.User().AutoCloseDB);
    }
    current_.PutAway();
    emit editStateChanged();
}

bool CDefectDoc::ConfirmClose() {
    try {
        if (!list_.ConfirmViewChanges())
            return false;
        RemoveUntouchedNewDefect();
        return SaveUserSettings() && current_.Save(true);
    } catch (const database_unavailable&) {
        // Without the database nothing can be stored: the user may still end the program
        // rather than be held in it until the database is back.
        return offline_.CloseWithoutDatabase();
    }
}

QString CDefectDoc::CurrentUserText() const {
    const StakeholderEntry* user = FindStakeholder(lookups_, user_.Id());
    return user ? StakeholderDisplayName(*user) : QString();
}

void CDefectDoc::LoadLookupLists(bool force) {
    const qint64 now = clock_.NowSeconds();
    if (!force && now - lookupsLoadedAt_ <= 15)
        return;
    quil::ReadLookupLists(lookups_, [this]() -> db::Session& { return GetConnection(); });
    lookupsLoadedAt_ = now;
    list_.LookupsChanged();
}

void CDefectDoc::LoadUserSettings() {
    ContextGuard context("Loading user settings");
    const std::optional<UserSettings> stored = ReadUserSettings(GetConnection(), user_.Id());
    UserSettings loaded = stored.value_or(UserSettings{});
    loaded.UserId = user_.Id();
    settings_.ApplyUserSettings(loaded);
    list_.Restore(loaded);
    list_.LeaveOffUnfinishedFilter();
    if (stored && stored->LastDefectId)
        GoToDefect(*stored->LastDefectId);
    StartCountdown(Countdown::CloseConnection, true);
    StartCountdown(Countdown::RefreshList, true);
}

bool CDefectDoc::SaveUserSettings() {
    ContextGuard context("Saving user settings");
    if (!databaseOpen_)
        return true;
    UserSettings completed = settings_.User();
    completed.UserId = user_.Id();
    completed.LastDefectId = current_.Id();
    list_.Remember(completed);
    return settings_.StoreUserSettings(completed);
}

void CDefectDoc::SetupLists(const std::function<void(LookupTableEditor&)>& show) {
    {
        LookupTableEditor editor(keeper_);
        show(editor);
    }
    LoadLookupLists(true);
    OnRefreshCommand();
}

void CDefectDoc::OnRefreshCommand() {
    // A save that is refused keeps the edits: nothing may be read over them.
    if (!current_.Save(true))
        return;
    list_.FillFilterCombo();
    list_.FillViewCombo();
    // Read before the list, which then loads while the window answers.
    current_.Reload();
    list_.Refresh();
}

void CDefectDoc::AttachForm(DefectForm* form) {
    frame_.RegisterHotkey(settings_.User().Hotkey);
    current_.AttachForm(form);
    current_.Reload();
}

void CDefectDoc::DetachForm() {
    current_.AttachForm(nullptr);
}

void CDefectDoc::GoToDefect(qint32 id) {
    // A new defect left without a word typed into it would stay in everybody's list.
    if (id != current_.Id())
        RemoveUntouchedNewDefect();
    if (current_.GoTo(id))
        emit currentDefectChanged(id);
}

double CDefectDoc::NowDate() const {
    return clock_.NowDate();
}

void CDefectDoc::OnFormChanged() {
    current_.NoteUserChange();
    if (user_.IsLoggedIn())
        keeper_.TouchCountdown(Countdown::CloseConnection);
}

void CDefectDoc::DefectLoaded(bool loaded) {
    if (loaded && closedForIdleness_) {
        // A defect shows again: the status bar counts the list instead of saying why not.
        closedForIdleness_ = false;
        list_.UpdateCountText();
    }
    emit editStateChanged();
}

void CDefectDoc::DefectSaved(const DefectRecord& record, bool othersKept) {
    unread_.RememberOwnChange(record.Defect_ID, record.Modified);
    list_.UpdateRow(record);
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
    if (list_.Model().RowOf(record.Defect_ID) >= 0)
        list_.UpdateRow(record);
}

} // namespace quil
