/*
 * Keeps the current defect and its edits in step with the database and the form. GoToDefect saves,
 * then reads the new defect through LoadRecordById, which replaces the kept rowset and both copies
 * of the record only after a read that did not throw. SaveRecord takes the form's edits onto a
 * copy, applies the owner rule and the save rules, and writes through that rowset. When another
 * user saved the row in the meantime, WriteOntoStoredVersion reads the row again and merges the
 * edits onto it, up to three times. A save that still fails is settled by ResolveFailedSave, and
 * the remaining methods move through the list and tell which commands are enabled.
 */
#include "Clock.h"
#include "ConcurrentEdit.h"
#include "DefectDoc.h"
#include "DefectForm.h"
#include "base/ContextTrace.h"
#include "base/ErrorRecord.h"
#include "base/FailureReport.h"
#include "base/Messages.h"
#include "defects/HistoryLog.h"
#include "storage/AutomationDate.h"
#include "storage/DbQuery.h"
#include "workstation/LocalSettings.h"

#include <QDate>

namespace quil {
namespace {

// Asked together with the engine's failure report when a save fails for any reason other than
// another user's change; Yes reads the stored defect again over the edits.
const char* const kDiscardQuestion =
    "The defect could not be saved. Do you want to discard your changes?";
// Asked when the form holds edits but no loaded row stands behind them; Yes reads the stored
// defect over those edits.
const char* const kNotLoadedQuestion =
    "The defect you changed is no longer loaded, so your changes cannot be saved. Do you want to "
    "load the defect again and discard your changes?";
// Status bar text after a merged write, which kept the other user's fields as well as this user's.
const char* const kOtherChangesKept =
    "Saved. Another user had changed other fields of this defect meanwhile; their changes were "
    "kept too.";
// A defect saved by others again and again while the user's changes are put onto it.
constexpr int kMergeAttempts = 3;

} // namespace

// The same id does nothing. A refused save keeps the current defect, and without a form only the
// id and the signal change.
void CDefectDoc::GoToDefect(qint32 id) {
    if (id == currentDefectId_ || !SaveRecord(true))
        return;
    // Read first: when the read fails, the previous defect stays current everywhere.
    if (form_)
        LoadRecordById(id);
    currentDefectId_ = id;
    emit currentDefectChanged(id);
}

// Reading the current id again replaces whatever the form holds; without a form nothing is read.
void CDefectDoc::ReloadCurrentRecord() {
    if (form_)
        LoadRecordById(currentDefectId_);
}

// Returns whether a row matched the id, for example false for a deleted defect or for -1. The
// record is cleared first, so a missing row leaves it empty but still carrying defectIdParameter,
// and `rows` stays on the row for a later SetData.
bool CDefectDoc::ReadStoredDefect(qint32 id, db::TableRowset& rows, DefectRecord& record) {
    CHResult opened = rows.Open(GetConnection(), QStringLiteral("defectlist"), DefectColumnNames(),
                                QStringLiteral("WHERE Defect_ID = ?"), {id});
    opened.Check();
    ClearRecord(record);
    // Any MoveFirst result other than Ok counts as "no row", not as an error.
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

void CDefectDoc::LoadRecordById(qint32 id) {
    ContextGuard context("loading a defect");
    db::TableRowset rows;
    DefectRecord record;
    // A failed read throws before anything changed: form and document keep the defect shown.
    const bool found = ReadStoredDefect(id, rows, record);
    // The rowset and both copies change together. readRecord_ stays as read, because it is the
    // base that a later merge compares against.
    recordRows_ = std::move(rows);
    record_ = readRecord_ = record;
    ShowRecordInForm();
    SetRecordLoaded(found);
}

void CDefectDoc::ShowRecordInForm() {
    if (form_)
        form_->ShowRecord(record_);
}

// The form is enabled only when a row was found; editStateChanged lets the commands check their
// state again.
void CDefectDoc::SetRecordLoaded(bool loaded) {
    recordLoaded_ = loaded;
    if (loaded && closedForIdleness_) {
        // A defect shows again: the status bar counts the list instead of saying why not.
        closedForIdleness_ = false;
        UpdateCountText();
    }
    if (form_)
        form_->SetEnabled(loaded);
    emit editStateChanged();
}

// Applies only when StatusID is 0 and FromID names another user. For example, with StatusID 0,
// FromID 7 and user 3, message 139 asks, and Yes makes FromID 3. No, or a save in the background,
// refuses the save.
bool CDefectDoc::ApplyTemplateOwnerRule(DefectRecord& record, bool ask) {
    if (record.StatusID != 0 || record.FromID == 0 || record.FromID == loggedInId_)
        return true;
    if (!ask || ShowMessage(139, mb::YesNo | mb::IconError) != answer::Yes)
        return false;
    record.FromID = loggedInId_;
    return true;
}

void CDefectDoc::OnFormChanged() {
    if (loggedIn_)
        TouchCountdown(Countdowns::kCloseConnection);
}

// Returns true when there is nothing to save, and false when the save is refused or fails and the
// edits stay in the form.
bool CDefectDoc::SaveRecord(bool ask) {
    if (!form_ || !form_->IsModified())
        return true;
    ContextGuard context("Saving record");
    if (!recordLoaded_ || !recordRows_.AtRow())
        return SaveWithoutLoadedRecord(ask);
    // Works on a copy, so record_ stays the shown version until a write succeeds.
    DefectRecord edited = record_;
    if (!form_->TransferToRecord(edited, ask) || !ApplyTemplateOwnerRule(edited, ask))
        return false;
    return StoreEdits(edited, ask);
}

bool CDefectDoc::SaveWithoutLoadedRecord(bool ask) {
    // Edits with no defect behind them cannot be stored anywhere. In the background they wait;
    // the user is told and may take the stored defect instead.
    if (!ask || Prompt().MessageBox(QString::fromLatin1(kNotLoadedQuestion),
                                    mb::YesNo | mb::IconWarning) != answer::Yes)
        return false;
    LoadRecordById(currentDefectId_);
    return true;
}

// Defect_ID is marked Ignore so it is not written. lastread is cleared unless the defect is
// addressed to the saving user, Modified gets the clock's time, and an empty history gets a first
// entry dated that day.
void CDefectDoc::ApplySaveRules(DefectRecord& record) const {
    record.State(DefectField::Defect_ID) = FieldState::Ignore;
    if (record.ToID != loggedInId_)
        record.lastread = DefectRecord::EmptyDate;
    record.Modified = clock_.NowDate();
    record.State(DefectField::Modified) = FieldState::Present;
    if (record.History.isEmpty())
        AddHistoryEntry(record, record.StatusID, QString(), lookups_, loggedInId_,
                        FromAutomationDate(record.Modified).date());
}

bool CDefectDoc::StoreEdits(const DefectRecord& edited, bool ask) {
    DefectRecord written = edited;
    ApplySaveRules(written);
    // The write goes through the rowset of the last read, which is how RowChangedByOtherUser can
    // report that a save came in after that read.
    HRESULT result = recordRows_.SetData(DefectRowToWrite(written));
    const bool othersSavedMeanwhile = result == hr::RowChangedByOtherUser;
    if (othersSavedMeanwhile) {
        // Drops the error record of the refused write, so it is not reported along with a later
        // failure.
        ClearLastErrorRecord();
        // Passes the user's edits, not the written copy: the save rules are applied again to the
        // merged record.
        result = WriteOntoStoredVersion(edited, written);
    }
    if (Failed(result))
        return ResolveFailedSave(result, ask);

    // After success both copies hold what was stored, so the next merge starts from it.
    record_ = readRecord_ = written;
    unread_.RememberOwnChange(record_.Defect_ID, record_.Modified);
    ShowRecordInForm();
    // The notification honours the workstation's attachment setting, and the wait cursor covers
    // the sending.
    if (notifier_) {
        WaitCursor waitCursor;
        notifier_->SendNotification(record_, localSettings_.includeAttachments);
    }
    UpdateListRow(record_);
    if (othersSavedMeanwhile)
        frame_.SetStatusText(QString::fromLatin1(kOtherChangesKept));
    emit editStateChanged();
    return true;
}

// Each attempt reads the row afresh and merges base (readRecord_), mine (edited) and theirs
// (stored). A missing row or a merge that gives nothing ends the loop. Three refusals in a row
// return RowChangedByOtherUser, which the caller treats as a failed save. Only on success are
// recordRows_ and `written` replaced.
HRESULT CDefectDoc::WriteOntoStoredVersion(const DefectRecord& edited, DefectRecord& written) {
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
            recordRows_ = std::move(rows);
            written = *merged;
        }
        return result;
    }
    return hr::RowChangedByOtherUser;
}

bool CDefectDoc::ResolveFailedSave(HRESULT result, bool ask) {
    // In the background nothing is discarded: the edits stay for the next attempt.
    if (!ask) {
        ClearLastErrorRecord();
        return false;
    }
    // keepOpenCount holds the connection open while the question waits for an answer.
    CounterGuard dialogOpen(keepOpenCount);
    const bool discard =
        result == hr::RowChangedByOtherUser
            ? ShowMessage(126, mb::OkCancel) == answer::Ok
            : ReportDbFailure(result, QString::fromLatin1(kDiscardQuestion)) == answer::Yes;
    if (!discard)
        return false;
    // The id is copied because LoadRecordById replaces record_.
    const qint32 id = record_.Defect_ID;
    // Discarding reads the stored version, and the list row follows only if the defect still
    // loaded and is still listed.
    LoadRecordById(id);
    // The list row shows what was just read, as the form does.
    if (recordLoaded_ && model_.RowOf(id) >= 0)
        UpdateListRow(record_);
    return true;
}

// lastread changes only when the state really differs: Read stamps the clock's time, and Unread
// sets EmptyDate. Marking the form modified is what makes the following save write it; with no
// change the save returns at once.
void CDefectDoc::SetReadState(ReadState state) {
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
    SaveRecord(true);
}

// Returns -1 when the selection has no current index.
int CDefectDoc::FocusedRow() const {
    return selection_.currentIndex().isValid() ? selection_.currentIndex().row() : -1;
}

// First and Previous need a focused row above 0; Next and Last need one below the last row. With 5
// rows, focus on 4 disables Next, and focus -1 still enables Next.
bool CDefectDoc::CanMoveTo(Move move) const {
    if (!header_)
        return false;
    const int focused = FocusedRow();
    if (move == Move::First || move == Move::Previous)
        return focused > 0;
    return focused < model_.rowCount() - 1;
}

void CDefectDoc::MoveTo(Move move) {
    if (!SaveRecord(true) || !header_ || model_.rowCount() == 0)
        return;
    const int focused = FocusedRow();
    const int last = model_.rowCount() - 1;
    int target = focused;
    switch (move) {
    case Move::First:
        target = 0;
        break;
    case Move::Last:
        target = last;
        break;
    case Move::Next:
        // With no focus (-1) and rows present, Next goes to row 0.
        target = focused < last ? focused + 1 : focused;
        break;
    case Move::Previous:
        target = focused > 0 ? focused - 1 : focused;
        break;
    }
    if (target != focused)
        SelectRow(target);
}

bool CDefectDoc::CanUndoOrSave() const {
    return form_ && form_->IsModified();
}

bool CDefectDoc::CanDelete() const {
    return header_ && selection_.hasSelection();
}

// Only the defect's addressee may mark it read or unread.
bool CDefectDoc::CanMarkRead() const {
    return recordLoaded_ && record_.ToID == loggedInId_;
}

} // namespace quil
