#include "Clock.h"
#include "DefectDoc.h"
#include "DefectForm.h"
#include "DefectRows.h"
#include "ManualMailBatch.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/UserPrompt.h"

namespace quil {

void CDefectDoc::OnNewDefect() {
    if (!SaveRecord(true))
        return;
    if (!keeper_.IsConnected())
        LoadRecordById(current_.Id());
    const std::vector<DefectRecord> templates = ReadTemplates(GetConnection(), loggedInId_);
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

    const qint32 newId = InsertDefectRow(GetConnection(), fresh);
    if (newId <= 0) {
        // Never leave the form on the blank record while the rowset stands on another defect.
        LoadRecordById(current_.Id());
        return false;
    }
    fresh.Defect_ID = newId;
    const int row = rows_.Model().AddRow(fresh);
    UpdateCountText();
    rows_.Selection().clearSelection();
    GoToDefect(newId);
    rows_.SelectRow(row);
    // A new defect counts as an unsaved edit until its first save gives it its first history
    // entry: saving at once, or moving on to another defect, stores it complete.
    if (current_.Form() && current_.Id() == newId) {
        current_.Form()->SetModified(true);
        emit editStateChanged();
    }
    return true;
}

std::vector<qint32> CDefectDoc::SelectedDefectIds() const {
    std::vector<qint32> ids;
    for (const int row : rows_.SelectedRows())
        ids.push_back(rows_.Model().DefectIdAt(row));
    return ids;
}

void CDefectDoc::SendMailForSelection(ManualMailWindow& window) {
    if (!header_ || !SaveRecord(true))
        return;
    ManualMailBatch batch(localSettings_, lookups_, notifier_, frame_);
    batch.Run(
        SelectedDefectIds(),
        [this](qint32 id) -> const DefectRecord* {
            GoToDefect(id);
            return CurrentDefectId() == id && IsRecordLoaded() ? &Record() : nullptr;
        },
        window);
}

void CDefectDoc::DeleteSelectedDefects() {
    if (!header_ || !SaveRecord(true) ||
        ShowMessage(msg::DeleteSelectedRecords, mb::YesNo) != answer::Yes)
        return;
    const std::vector<int> selected = rows_.SelectedRows();
    if (selected.empty())
        return;
    std::vector<qint32> ids;
    for (const int row : selected)
        ids.push_back(rows_.Model().DefectIdAt(row));
    const bool allDeleted = DeleteDefectRows(GetConnection(), ids, DatabasePath());

    const qint32 next = rows_.NextAfterDelete(selected.back());
    GoToDefect(next);
    if (selected.size() == 1) {
        const int row = rows_.Model().RowOf(next);
        if (row >= 0)
            rows_.SelectRow(row);
        if (allDeleted) {
            rows_.Model().RemoveRow(selected.front());
            UpdateCountText();
        }
    } else {
        RefreshList();
    }
}

} // namespace quil
