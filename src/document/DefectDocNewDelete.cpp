#include "AttachmentFolder.h"
#include "Clock.h"
#include "DefectDoc.h"
#include "DefectForm.h"
#include "base/ErrorRecord.h"
#include "base/Messages.h"
#include "filters_views/FilterText.h"
#include "storage/DbQuery.h"

#include <algorithm>

namespace quil {
namespace {

constexpr int kInsertAttemptsPerQuestion = 500;
constexpr int kDeleteStatementLength = 500;

} // namespace

std::vector<DefectRecord> CDefectDoc::ReadTemplates() {
    std::vector<DefectRecord> templates;
    db::Query query;
    CHResult opened =
        query.Open(GetConnection(),
                   RecordSelect() +
                       SubstituteKeywords(
                           QStringLiteral(" WHERE statusid=0 and (fromid=@loggedInId or fromid=0)"),
                           loggedInId_));
    opened.Check();
    CHResult moved = query.MoveNext();
    moved.Check();
    while (moved.Value() == hr::Ok) {
        DefectRecord entry;
        ReadDefectRow(query, entry);
        templates.push_back(std::move(entry));
        moved = query.MoveNext();
        moved.Check();
    }
    DefectRecord blank;
    blank.Subject = MessageText(141);
    templates.push_back(blank);
    return templates;
}

void CDefectDoc::OnNewDefect() {
    if (!SaveRecord(true))
        return;
    if (!keeper_.IsConnected())
        LoadRecordById(current_.Id());
    const std::vector<DefectRecord> templates = ReadTemplates();
    std::optional<int> chosen = 0;
    if (templates.size() >= 2) {
        QStringList subjects;
        int initial = 0;
        for (int i = 0; i < int(templates.size()); ++i) {
            subjects << templates[i].Subject;
            if (templates[i].Defect_ID == settings_.LastTemplateId && initial == 0)
                initial = i;
        }
        const ScopedCount dialogOpen = keeper_.KeepOpen();
        chosen = Prompt().SelectTemplate(subjects, initial);
    }
    if (chosen && *chosen >= 0 && *chosen < int(templates.size())) {
        settings_.LastTemplateId = templates[*chosen].Defect_ID;
        InsertNewDefect(&templates[*chosen]);
        frame_.BringToFront();
    }
    if (DefectForm* form = current_.Form()) {
        form->SetEnabled(current_.IsLoaded());
        form->FocusToField();
    }
}

bool CDefectDoc::InsertNewDefect(const DefectRecord* templateRecord) {
    // The record rowset stands on the current defect again, whatever the insert does.
    LoadRecordById(current_.Id());
    DefectRecord fresh;
    fresh.Subject = QStringLiteral("new defect");
    if (templateRecord)
        fresh = *templateRecord;
    fresh.StatusID = lookups_.transitions.empty() ? 1 : lookups_.transitions.front().fromStatus;
    fresh.FromID = loggedInId_;
    if (fresh.ToID == 0)
        fresh.ToID = loggedInId_;
    fresh.State(DefectField::Defect_ID) = FieldState::Ignore;
    fresh.Defect_ID = 0;
    const double now = clock_.NowDate();
    fresh.Opened = fresh.Modified = fresh.lastread = now;
    fresh.Closed = DefectRecord::EmptyDate;
    fresh.State(DefectField::Opened) = fresh.State(DefectField::Modified) = FieldState::Present;
    fresh.History.clear();
    if (DefectForm* form = current_.Form()) {
        form->ShowRecord(fresh);
        form->TransferToRecord(fresh, false);
        form->SetModified(false);
        fresh.State(DefectField::Defect_ID) = FieldState::Ignore;
    }

    const qint32 newId = InsertRecordRow(fresh);
    if (newId <= 0) {
        // Never leave the form on the blank record while the rowset stands on another defect.
        LoadRecordById(current_.Id());
        return false;
    }
    fresh.Defect_ID = newId;
    const int row = model_.AddRow(fresh);
    UpdateCountText();
    selection_.clearSelection();
    GoToDefect(newId);
    SelectRow(row);
    // A new defect counts as an unsaved edit until its first save gives it its first history
    // entry: saving at once, or moving on to another defect, stores it complete.
    if (current_.Form() && current_.Id() == newId) {
        current_.Form()->SetModified(true);
        emit editStateChanged();
    }
    return true;
}

qint32 CDefectDoc::InsertRecordRow(const DefectRecord& fresh) {
    db::TableRowset rows;
    HRESULT result = rows.Open(GetConnection(), QStringLiteral("defectlist"), DefectColumnNames(),
                               QStringLiteral("WHERE 0"));
    for (int failures = 0; Succeeded(result);) {
        result = rows.Insert(DefectRowToWrite(fresh));
        if (result != hr::IntegrityViolation)
            break;
        ClearLastErrorRecord();
        if (++failures % kInsertAttemptsPerQuestion == 0 &&
            Prompt().MessageBox(
                QStringLiteral(
                    "We tried 500 inserts but all failed. Do you want to keep on trying?"),
                mb::YesNo) != answer::Yes)
            break;
    }
    if (Failed(result)) {
        ClearLastErrorRecord();
        Prompt().MessageBox(QStringLiteral("Insert failed."), mb::Ok);
        return 0;
    }
    qint32 id = 0;
    if (Failed(GetConnection().LastInsertId(id))) {
        ClearLastErrorRecord();
        return 0;
    }
    return id;
}

qint32 CDefectDoc::NextDefectAfterDelete(int lastDeleted) const {
    const int rows = model_.rowCount();
    if (lastDeleted < rows - 1)
        return model_.DefectIdAt(lastDeleted + 1);
    for (int row = lastDeleted - 1; row >= 0; --row)
        if (!selection_.isRowSelected(row, QModelIndex()))
            return model_.DefectIdAt(row);
    return -1;
}

void CDefectDoc::DeleteSelectedDefects() {
    if (!header_ || !SaveRecord(true) || ShowMessage(107, mb::YesNo) != answer::Yes)
        return;
    std::vector<int> selected;
    for (const QModelIndex& index : selection_.selectedRows())
        selected.push_back(index.row());
    std::sort(selected.begin(), selected.end());
    if (selected.empty())
        return;

    QString statement;
    std::vector<qint32> batch;
    bool allDeleted = true;
    for (std::size_t i = 0; i < selected.size(); ++i) {
        const qint32 id = model_.DefectIdAt(selected[i]);
        statement += statement.isEmpty()
                         ? QStringLiteral("DELETE FROM DefectList WHERE Defect_ID = %1").arg(id)
                         : QStringLiteral(" OR Defect_ID = %1").arg(id);
        batch.push_back(id);
        if (statement.size() <= kDeleteStatementLength && i + 1 < selected.size())
            continue;
        if (Succeeded(GetConnection().Execute(statement))) {
            // Attachments go only with their defects: a failed batch keeps both.
            for (const qint32 deleted : batch)
                RemoveDefectAttachmentFolder(DatabasePath(), deleted);
        } else {
            ClearLastErrorRecord();
            Prompt().MessageBox(QStringLiteral("Delete command failed"), mb::Ok);
            allDeleted = false;
        }
        statement.clear();
        batch.clear();
    }

    const int lastDeleted = selected.back();
    const qint32 next = NextDefectAfterDelete(lastDeleted);
    GoToDefect(next);
    if (selected.size() == 1) {
        const int row = model_.RowOf(next);
        if (row >= 0)
            SelectRow(row);
        if (allDeleted) {
            model_.RemoveRow(selected.front());
            UpdateCountText();
        }
    } else {
        RefreshList();
    }
}

} // namespace quil
