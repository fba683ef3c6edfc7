#include "DefectDoc.h"

#include "Clock.h"
#include "DefectForm.h"
#include "base/ContextTrace.h"
#include "base/FailureGuards.h"
#include "base/Result.h"

namespace quil {

CDefectDoc::CDefectDoc(DocumentFrame& frame, const Clock& clock, LocalSettings& localSettings,
                       QObject* parent)
    : QObject(parent), frame_(frame), clock_(clock), localSettings_(localSettings),
      model_(lookups_), selection_(&model_), countdowns_(clock, &frame) {
    // The row that gains the focus makes its defect current. It runs as a command of its own:
    // a failure is reported here and never travels through the selection model.
    connect(&selection_, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    RunCommandGuarded(
                        [this, id = model_.DefectIdAt(current.row())] { OnRowFocused(id); });
            });
    ResetDocument();
}

CDefectDoc::~CDefectDoc() = default;

void CDefectDoc::ResetDocument() {
    closedForIdleness_ = false;
    if (databaseOpen_)
        CloseDatabase();
    countdowns_.Reset();
    lookupsLoadedAt_ = 0;
    useCount = 0;
    loggedIn_ = false;
    currentDefectId_ = 0;
    recordLoaded_ = false;
    databasePath_ = QStringLiteral("default.quil");
    filterOn_ = false;
    myDefects_ = false;
    unread_.Invalidate();
    currentViewId_ = 1;
    currentFilterId_ = 1;
    view_.Invalidate();
    databaseOpen_ = false;
    selection_.clear();
    model_.Clear();
}

void CDefectDoc::OnRowFocused(qint32 id) {
    // When the defect did not become current (a refused save, a failed read), the list
    // returns to the row of the one that stayed, once the selection model has finished
    // telling everyone about the row it left.
    const auto returnToCurrent = [this, id] {
        QMetaObject::invokeMethod(
            this,
            [this, id] {
                const int row = model_.RowOf(currentDefectId_);
                if (currentDefectId_ != id && row >= 0)
                    SelectRow(row);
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

db::Session& CDefectDoc::GetConnection() {
    const bool wasConnected = connection_.IsConnected();
    const bool suspend = !wasConnected && loggedIn_;
    if (suspend)
        countdowns_.Suspend();
    try {
        db::Session& session = connection_.GetDataConnection(RetryMode::BackgroundRetry);
        if (suspend) {
            // The connection was closed by the countdown or a failure: read the lists again.
            lookupsLoadedAt_ = 0;
            countdowns_.Resume();
        }
        if (useCount == 0 && loggedIn_)
            StartCountdown(1, true);
        return session;
    } catch (...) {
        if (suspend)
            countdowns_.Resume();
        throw;
    }
}

void CDefectDoc::CloseDatabase() {
    if (!connection_.IsConnected())
        return;
    connection_.CloseConnection();
    lookupsLoadedAt_ = 0;
    recordRows_ = db::TableRowset();
    if (closedForIdleness_) {
        // Said before the form greys, so that the form can keep the focus for its notice.
        frame_.SetStatusText(IdleCloseText(settings_.AutoCloseDB));
        emit closedForIdleness(settings_.AutoCloseDB);
    }
    if (form_)
        form_->SetEnabled(false);
    recordLoaded_ = false;
    emit editStateChanged();
}

bool CDefectDoc::ConfirmClose() {
    return ConfirmViewChanges() && SaveUserSettings() && SaveRecord(true);
}

QString CDefectDoc::CurrentUserText() const {
    const StakeholderEntry* user = FindStakeholder(lookups_, loggedInId_);
    return user ? StakeholderDisplayName(*user) : QString();
}

void CDefectDoc::LoadLookupLists(bool force) {
    const qint64 now = clock_.NowSeconds();
    if (!force && now - lookupsLoadedAt_ <= 15)
        return;
    ReadLookupLists(lookups_, [this]() -> db::Session& { return GetConnection(); });
    lookupsLoadedAt_ = now;
    model_.LookupsChanged();
}

void CDefectDoc::LoadUserSettings() {
    ContextGuard context("Loading user settings");
    const std::optional<UserSettings> stored = ReadUserSettings(GetConnection(), loggedInId_);
    settings_ = stored.value_or(UserSettings{});
    settings_.UserId = loggedInId_;
    currentViewId_ = settings_.LastViewId;
    currentFilterId_ = settings_.LastFilterId;
    filterOn_ = settings_.LastFilterState;
    myDefects_ = settings_.LastMyDefectsState;
    if (stored && stored->LastDefectId)
        GoToDefect(*stored->LastDefectId);
    StartCountdown(1, true);
    StartCountdown(2, true);
}

bool CDefectDoc::SaveUserSettings() {
    ContextGuard context("Saving user settings");
    if (!databaseOpen_)
        return true;
    settings_.UserId = loggedInId_;
    settings_.LastDefectId = currentDefectId_;
    settings_.LastViewId = currentViewId_;
    settings_.LastFilterId = currentFilterId_;
    settings_.LastFilterState = filterOn_;
    settings_.LastMyDefectsState = myDefects_;
    return WriteUserSettings(GetConnection(), settings_, clock_.NowDate());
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
    form_ = form;
    ReloadCurrentRecord();
}

void CDefectDoc::DetachForm() {
    form_ = nullptr;
}

} // namespace quil
