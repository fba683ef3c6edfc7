#include "CurrentDefect.h"

#include "Clock.h"
#include "ConcurrentEdit.h"
#include "DefectForm.h"
#include "base/ContextTrace.h"
#include "base/ErrorRecord.h"
#include "base/FailureReport.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/Result.h"
#include "base/UserPrompt.h"
#include "defects/HistoryLog.h"
#include "defects/LookupLists.h"
#include "defects/SpecialStatuses.h"
#include "storage/AutomationDate.h"
#include "storage/ConnectionProvider.h"

#include <QDate>
#include <array>
#include <span>

namespace quil {
namespace {

const char* const kDiscardQuestion =
    "The defect could not be saved. Do you want to discard your changes?";
const char* const kNotLoadedQuestion =
    "The defect you changed is no longer loaded, so your changes cannot be saved. Do you want to "
    "load the defect again and discard your changes?";
const char* const kNoLongerCurrent =
    "Defect %1 is no longer the current defect, so its status was not changed.";
// A defect saved by others again and again while the user's changes are put onto it.
constexpr int kMergeAttempts = 3;

// The fields the controls above the pages edit.
constexpr std::array kHeaderFields = {DefectField::Subject, DefectField::ToID, DefectField::FromID,
                                      DefectField::PriorityID};
constexpr std::array kSummaryFields = {DefectField::Description, DefectField::SeverityID,
                                       DefectField::ComponentID, DefectField::foundversion,
                                       DefectField::FoundBuild};
constexpr std::array kDetailsFields = {DefectField::Comments, DefectField::fixedversion,
                                       DefectField::FixedBuild};

// The fields each page edits; the history and the attachments edit none.
std::span<const DefectField> PageFields(FormPage page) {
    switch (page) {
    case FormPage::Summary:
        return kSummaryFields;
    case FormPage::Details:
        return kDetailsFields;
    default:
        return {};
    }
}

void MarkWritten(DefectRecord& record, std::span<const DefectField> fields) {
    for (DefectField field : fields)
        record.State(field) = FieldState::Present;
}

} // namespace

CurrentDefect::CurrentDefect(ConnectionProvider& connection, const LookupLists& lookups,
                             const Clock& clock, const LoggedInUser& user, UserPrompt& prompt,
                             CurrentDefectEvents& events)
    : connection_(connection), lookups_(lookups), clock_(clock), events_(events), user_(user),
      prompt_(prompt) {}

bool CurrentDefect::IsModified() const {
    return form_ && form_->IsModified();
}

bool CurrentDefect::ReadStoredDefect(qint32 id, db::TableRowset& rows, DefectRecord& record) {
    CHResult opened = rows.Open(connection_.GetConnection(), QStringLiteral("defectlist"),
                                DefectColumnNames(), QStringLiteral("WHERE Defect_ID = ?"), {id});
    opened.Check();
    ClearRecord(record);
    const bool found = rows.MoveFirst() == hr::Ok;
    if (found) {
        db::Record row = DefectRowSpec();
        CHResult read = rows.Read(row);
        read.Check();
        ReadDefect(row, record);
    }
    record.defectIdParameter = id;
    return found;
}

void CurrentDefect::Load(qint32 id) {
    ContextGuard context("loading a defect");
    db::TableRowset rows;
    DefectRecord record;
    const bool found = ReadStoredDefect(id, rows, record);
    rows_ = std::move(rows);
    record_ = readRecord_ = record;
    editedPages_.clear();
    ShowInForm();
    SetLoaded(found);
}

bool CurrentDefect::GoTo(qint32 id) {
    if (id == id_ || !Save(true))
        return false;
    // Read first: when the read fails, the previous defect stays current everywhere.
    if (form_)
        Load(id);
    id_ = id;
    return true;
}

void CurrentDefect::Reload() {
    if (form_)
        Load(id_);
}

void CurrentDefect::PutAway() {
    rows_ = db::TableRowset();
    if (form_)
        form_->SetEnabled(false);
    loaded_ = false;
}

void CurrentDefect::Reset() {
    id_ = 0;
    loaded_ = false;
}

void CurrentDefect::ShowInForm() {
    if (form_)
        form_->ShowRecord(record_);
}

void CurrentDefect::SetLoaded(bool loaded) {
    loaded_ = loaded;
    if (form_)
        form_->SetEnabled(loaded);
    events_.DefectLoaded(loaded);
}

void CurrentDefect::TakePageEdits(const DefectRecord& edited) {
    record_ = edited;
    if (form_)
        editedPages_.insert(form_->ShownPage());
}

void CurrentDefect::MarkFormFieldsWritten(DefectRecord& record) const {
    // A field read as NULL holds the form's value once the form showed it; the fields of pages
    // never shown keep the states they were read with.
    MarkWritten(record, kHeaderFields);
    MarkWritten(record, PageFields(form_->ShownPage()));
    for (FormPage page : editedPages_)
        MarkWritten(record, PageFields(page));
    record.State(DefectField::Defect_ID) = FieldState::Ignore;
}

bool CurrentDefect::ApplyTemplateOwnerRule(DefectRecord& record, bool ask) const {
    if (record.StatusID != status::Template || record.FromID == 0 || record.FromID == user_.Id())
        return true;
    if (!ask ||
        prompt_.ShowMessage(msg::TakeOverTemplateOwner, mb::YesNo | mb::IconError) != answer::Yes)
        return false;
    record.FromID = user_.Id();
    return true;
}

bool CurrentDefect::Save(bool ask) {
    if (!IsModified())
        return true;
    ContextGuard context("Saving record");
    if (!loaded_ || !rows_.AtRow())
        return SaveWithoutLoadedRecord(ask);
    DefectRecord edited = record_;
    if (!form_->TransferToRecord(edited, ask))
        return false;
    MarkFormFieldsWritten(edited);
    if (!ApplyTemplateOwnerRule(edited, ask))
        return false;
    return StoreEdits(edited, ask);
}

bool CurrentDefect::SaveWithoutLoadedRecord(bool ask) {
    // Edits with no defect behind them cannot be stored anywhere. In the background they wait;
    // the user is told and may take the stored defect instead.
    if (!ask || prompt_.MessageBox(QString::fromLatin1(kNotLoadedQuestion),
                                   mb::YesNo | mb::IconWarning) != answer::Yes)
        return false;
    Load(id_);
    return true;
}

void CurrentDefect::ApplySaveRules(DefectRecord& record) const {
    record.State(DefectField::Defect_ID) = FieldState::Ignore;
    if (record.ToID != user_.Id())
        record.lastread = DefectRecord::EmptyDate;
    record.Modified = clock_.NowDate();
    record.State(DefectField::Modified) = FieldState::Present;
    if (record.History.isEmpty())
        AddHistoryEntry(record, record.StatusID, QString(), lookups_, user_.Id(),
                        FromAutomationDate(record.Modified).date());
}

bool CurrentDefect::StoreEdits(const DefectRecord& edited, bool ask) {
    // Asked for again so that a server that went away is reached again, with the retry
    // dialog, before the row is written; the rowset writes through the same session.
    const db::Session& session = connection_.GetConnection();
    DefectRecord written = edited;
    ApplySaveRules(written);
    HRESULT result = rows_.SetData(DefectRowToWrite(written));
    if (Failed(result) && session.IsBroken()) {
        // The server ended the session under the save: the database is away, the save was not
        // refused. Once it is reached again (the retry dialog) the row is written once more.
        ClearLastErrorRecord();
        connection_.GetConnection();
        result = rows_.SetData(DefectRowToWrite(written));
    }
    const bool othersSavedMeanwhile = result == hr::RowChangedByOtherUser;
    if (othersSavedMeanwhile) {
        ClearLastErrorRecord();
        result = WriteOntoStoredVersion(edited, written);
    }
    if (Failed(result))
        return ResolveFailedSave(result, ask);

    record_ = readRecord_ = written;
    ShowInForm();
    events_.DefectSaved(record_, othersSavedMeanwhile);
    return true;
}

HRESULT CurrentDefect::WriteOntoStoredVersion(const DefectRecord& edited, DefectRecord& written) {
    for (int attempt = 0; attempt < kMergeAttempts; ++attempt) {
        db::TableRowset rows;
        DefectRecord stored;
        if (!ReadStoredDefect(edited.Defect_ID, rows, stored))
            break; // deleted meanwhile: nothing to put the changes onto
        std::optional<DefectRecord> merged = MergeConcurrentEdits(readRecord_, edited, stored);
        if (!merged)
            break;
        ApplySaveRules(*merged);
        // Written with the same check, now against the version just read.
        const HRESULT result = rows.SetData(DefectRowToWrite(*merged));
        if (result == hr::RowChangedByOtherUser) {
            ClearLastErrorRecord();
            continue;
        }
        if (Succeeded(result)) {
            rows_ = std::move(rows);
            written = *merged;
        }
        return result;
    }
    return hr::RowChangedByOtherUser;
}

bool CurrentDefect::ResolveFailedSave(HRESULT result, bool ask) {
    // In the background nothing is discarded: the edits stay for the next attempt.
    if (!ask) {
        ClearLastErrorRecord();
        return false;
    }
    bool discard = false;
    {
        const ScopedCount dialogOpen = connection_.KeepOpen();
        discard =
            result == hr::RowChangedByOtherUser
                ? prompt_.ShowMessage(msg::ConflictDiscardChanges, mb::OkCancel) == answer::Ok
                : ReportDbFailure(result, QString::fromLatin1(kDiscardQuestion)) == answer::Yes;
    }
    if (!discard)
        return false;
    Load(record_.Defect_ID);
    if (loaded_)
        events_.DefectReadAgain(record_);
    return true;
}

bool CurrentDefect::ApplyStatusChange(qint32 defectId, qint32 newStatus, const QString& comment) {
    // The status belongs to the defect it was chosen for; should another one have become
    // current meanwhile, nothing changes behind the user's back.
    if (!loaded_ || record_.Defect_ID != defectId) {
        prompt_.MessageBox(QString::fromLatin1(kNoLongerCurrent).arg(defectId),
                           mb::Ok | mb::IconWarning);
        return false;
    }
    const double now = clock_.NowDate();
    // The entry comes first: a history that is full refuses it and the status stays. A history
    // grown that long is the defect's content, not a fault: the user is told and goes on.
    if (!TryAddHistoryEntry(record_, newStatus, comment, lookups_, user_.Id(),
                            FromAutomationDate(now).date())) {
        prompt_.MessageBox(HistoryFullText(), mb::Ok | mb::IconWarning);
        return false;
    }
    record_.StatusID = newStatus;
    record_.Closed = newStatus == status::Closed ? now : DefectRecord::EmptyDate;
    return true;
}

void CurrentDefect::SetReadState(ReadState state) {
    if (form_) {
        const bool unread = record_.lastread == DefectRecord::EmptyDate;
        if (state == ReadState::Read && unread) {
            record_.lastread = clock_.NowDate();
            form_->SetModified(true);
        } else if (state == ReadState::Unread && !unread) {
            record_.lastread = DefectRecord::EmptyDate;
            form_->SetModified(true);
        }
    }
    Save(true);
}

} // namespace quil
