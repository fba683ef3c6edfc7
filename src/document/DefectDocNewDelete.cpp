#include "Clock.h"
#include "DefectDoc.h"
#include "DefectForm.h"
#include "DefectRows.h"
#include "ManualMailBatch.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/UserPrompt.h"
#include "defects/NewDefect.h"

namespace quil {

void CDefectDoc::OnNewDefect() {
    if (!current_.Save(true))
        return;
    if (!keeper_.IsConnected())
        current_.Load(current_.Id());
    const std::vector<DefectRecord> templates = ReadTemplates(GetConnection(), user_.Id());
    std::optional<int> chosen = 0;
    if (templates.size() >= 2) {
        QStringList subjects;
        int initial = 0;
        for (int i = 0; i < int(templates.size()); ++i) {
            subjects << templates[i].Subject;
            if (templates[i].Defect_ID == settings_.User().LastTemplateId && initial == 0)
                initial = i;
        }
        const ScopedCount dialogOpen = keeper_.KeepOpen();
        chosen = prompt_.SelectTemplate(subjects, initial);
    }
    if (chosen && *chosen >= 0 && *chosen < int(templates.size())) {
        settings_.RememberTemplate(templates[*chosen].Defect_ID);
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
    current_.Load(current_.Id());
    DefectRecord fresh = NewDefectRecord(templateRecord, user_.Id(), lookups_, clock_.NowDate());
    if (DefectForm* form = current_.Form()) {
        form->ShowRecord(fresh);
        form->TransferToRecord(fresh, false);
        form->SetModified(false);
        fresh.State(DefectField::Defect_ID) = FieldState::Ignore;
    }

    const qint32 newId = InsertDefectRow(GetConnection(), fresh, prompt_);
    if (newId <= 0) {
        // Never leave the form on the blank record while the rowset stands on another defect.
        current_.Load(current_.Id());
        return false;
    }
    fresh.Defect_ID = newId;
    list_.AddRow(fresh);
    GoToDefect(newId);
    list_.ShowRowOf(newId);
    // A new defect counts as an unsaved edit until its first save gives it its first history
    // entry: saving at once, or moving on to another defect, stores it complete.
    if (current_.Form() && current_.Id() == newId) {
        current_.Form()->SetModified(true);
        emit editStateChanged();
    }
    return true;
}

void CDefectDoc::SendMailForSelection(ManualMailWindow& window) {
    if (!list_.HasView() || !current_.Save(true))
        return;
    // The send dialog, then the progress of the batch: no refresh changes the selection meanwhile.
    const ScopedCount dialogOpen = keeper_.DialogOpen();
    ManualMailBatch batch(localSettings_, lookups_, notifier_.get(), frame_, prompt_);
    batch.Run(
        list_.SelectedDefectIds(),
        [this](qint32 id) -> const DefectRecord* {
            GoToDefect(id);
            return current_.Id() == id && current_.IsLoaded() ? &current_.Record() : nullptr;
        },
        window);
}

void CDefectDoc::DeleteSelectedDefects() {
    if (!list_.HasView() || !current_.Save(true) ||
        prompt_.ShowMessage(msg::DeleteSelectedRecords, mb::YesNo) != answer::Yes)
        return;
    const std::vector<qint32> ids = list_.SelectedDefectIds();
    if (ids.empty())
        return;
    const bool allDeleted = DeleteDefectRows(GetConnection(), ids, DatabasePath(), prompt_);

    const qint32 next = list_.NextAfterDelete();
    GoToDefect(next);
    if (ids.size() == 1) {
        list_.ShowRowOf(next);
        if (allDeleted)
            list_.RemoveRowOf(ids.front());
    } else {
        list_.Refresh();
    }
}

} // namespace quil
