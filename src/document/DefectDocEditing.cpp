#include "Clock.h"
#include "DefectDoc.h"
#include "DefectForm.h"
#include "HistoryLog.h"
#include "app/LocalSettings.h"
#include "base/ContextTrace.h"
#include "base/ErrorRecord.h"
#include "base/FailureReport.h"
#include "base/Messages.h"
#include "storage/AutomationDate.h"
#include "storage/DbQuery.h"

#include <QDate>

namespace quil {
namespace {

const char* const kDiscardQuestion =
    "The defect could not be saved. Do you want to discard your changes?";

} // namespace

void CDefectDoc::GoToDefect(qint32 id) {
    if (id == currentDefectId_ || !SaveRecord(true))
        return;
    currentDefectId_ = id;
    ReloadCurrentRecord();
    emit currentDefectChanged(id);
}

void CDefectDoc::ReloadCurrentRecord() {
    if (form_)
        LoadRecordById(currentDefectId_);
}

void CDefectDoc::LoadRecordById(qint32 id) {
    recordRows_ = db::TableRowset();
    record_.defectIdParameter = id;
    db::TableRowset rows;
    if (Failed(rows.Open(GetConnection(), QStringLiteral("defectlist"), DefectColumnNames(),
                         QStringLiteral("WHERE Defect_ID = ?"), {id}))) {
        ClearLastErrorRecord();
        return;
    }
    recordRows_ = std::move(rows);
    const bool found = recordRows_.MoveFirst() == hr::Ok;
    ClearRecord(record_);
    record_.defectIdParameter = id;
    if (found) {
        db::Record row = DefectRowSpec();
        CHResult read = recordRows_.Read(row);
        read.Check();
        ReadDefect(row, record_);
    }
    ShowRecordInForm();
    SetRecordLoaded(found);
}

void CDefectDoc::ShowRecordInForm() {
    if (form_)
        form_->ShowRecord(record_);
}

void CDefectDoc::SetRecordLoaded(bool loaded) {
    recordLoaded_ = loaded;
    if (form_)
        form_->SetEnabled(loaded);
    emit editStateChanged();
}

bool CDefectDoc::ApplyTemplateOwnerRule(DefectRecord& record, bool ask) {
    if (record.StatusID != 0 || record.FromID == 0 || record.FromID == loggedInId_)
        return true;
    if (!ask || ShowMessage(139, mb::YesNo | mb::IconError) != answer::Yes)
        return false;
    record.FromID = loggedInId_;
    return true;
}

bool CDefectDoc::SaveRecord(bool ask) {
    if (!form_ || !form_->IsModified())
        return true;
    ContextGuard context("Saving record");
    // Edits with no defect behind them (the connection was lost) cannot be stored anywhere.
    if (!recordLoaded_ || !recordRows_.AtRow())
        return false;
    DefectRecord edited = record_;
    if (!form_->TransferToRecord(edited, ask) || !ApplyTemplateOwnerRule(edited, ask))
        return false;
    edited.State(DefectField::Defect_ID) = FieldState::Ignore;
    if (edited.ToID != loggedInId_)
        edited.lastread = DefectRecord::EmptyDate;
    edited.Modified = clock_.NowDate();
    edited.State(DefectField::Modified) = FieldState::Present;
    if (edited.History.isEmpty())
        AddHistoryEntry(edited, edited.StatusID, QString(), lookups_, loggedInId_,
                        FromAutomationDate(edited.Modified).date());
    return UpdateCurrentRow(edited, ask);
}

bool CDefectDoc::UpdateCurrentRow(const DefectRecord& edited, bool ask) {
    const HRESULT result = recordRows_.SetData(DefectRowToWrite(edited));
    if (Succeeded(result)) {
        record_ = edited;
        unread_.RememberOwnChange(record_.Defect_ID, record_.Modified);
        ShowRecordInForm();
        if (notifier_) {
            WaitCursor waitCursor;
            notifier_->SendNotification(record_, localSettings_.includeAttachments);
        }
        UpdateListRow(record_);
        emit editStateChanged();
        return true;
    }
    // In the background nothing is discarded: the edits stay for the next attempt.
    if (!ask) {
        ClearLastErrorRecord();
        return false;
    }
    CounterGuard dialogOpen(keepOpenCount);
    const bool discard =
        result == hr::RowChangedByOtherUser
            ? ShowMessage(126, mb::OkCancel) == answer::Ok
            : ReportDbFailure(result, QString::fromLatin1(kDiscardQuestion)) == answer::Yes;
    if (!discard)
        return false;
    LoadRecordById(record_.Defect_ID);
    return true;
}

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

int CDefectDoc::FocusedRow() const {
    return selection_.currentIndex().isValid() ? selection_.currentIndex().row() : -1;
}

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

bool CDefectDoc::CanMarkRead() const {
    return recordLoaded_ && record_.ToID == loggedInId_;
}

} // namespace quil
