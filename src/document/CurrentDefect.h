#pragma once

#include "DefectForm.h"
#include "LoggedInUser.h"
#include "defects/DefectRecord.h"
#include "storage/DbTableRowset.h"

#include <QString>
#include <set>

namespace quil {

class Clock;
class ConnectionProvider;
class UserPrompt;
struct LookupLists;

// What the document hears from the current defect.
class CurrentDefectEvents {
public:
    virtual ~CurrentDefectEvents() = default;
    // The form shows a defect that was read (true), or none and greys (false).
    virtual void DefectLoaded(bool loaded) = 0;
    // The user's edits were stored; othersKept: another user's changes to other fields were
    // kept too.
    virtual void DefectSaved(const DefectRecord& record, bool othersKept) = 0;
    // After a failed save the user discarded the edits: the defect as it was read again.
    virtual void DefectReadAgain(const DefectRecord& record) = 0;
};

// The defect shown in the form: its stored row, the record the form's pages are edited into,
// and the version it was last read or written as. Loads it, saves it (putting the user's
// changes onto another workstation's save when they touch other fields), marks it read and
// changes its status.
class CurrentDefect {
public:
    CurrentDefect(ConnectionProvider& connection, const LookupLists& lookups, const Clock& clock,
                  const LoggedInUser& user, UserPrompt& prompt, CurrentDefectEvents& events);

    void AttachForm(DefectForm* form) { form_ = form; }
    DefectForm* Form() const { return form_; }

    qint32 Id() const { return id_; }
    const DefectRecord& Record() const { return record_; }
    bool IsLoaded() const { return loaded_; }
    bool IsModified() const;

    // Reads the defect and shows it. A failed read throws before anything changed: form and
    // document keep the defect shown.
    void Load(qint32 id);
    // Saves, then makes the defect current, read first when a form shows it; false when the
    // save was refused or it was current already.
    bool GoTo(qint32 id);
    void Reload();
    // The connection closed: the stored row is gone and the form greys.
    void PutAway();
    void Reset();
    // Stores the form's edits; false when they stay unsaved. With ask the user is asked and
    // told; without, nothing is discarded and nobody is asked. The record written marks what
    // the form holds as present: the fields above the pages and those of every page it showed
    // since the defect was read, a field read as empty (NULL) included; the id is never
    // written.
    bool Save(bool ask);
    // The page the form shows was edited into a copy of the record: it becomes the record, and
    // the next save marks the page's fields as the form's.
    void TakePageEdits(const DefectRecord& edited);
    // The status chosen for `defectId`: the history entry, then the status, and the closed date
    // stamped when the new status is "closed" and emptied otherwise. False, with a word to the
    // user and nothing changed, when that defect is no longer the current one or its history
    // has no room for the entry.
    bool ApplyStatusChange(qint32 defectId, qint32 newStatus, const QString& comment);
    enum class ReadState { Read, Unread };
    void SetReadState(ReadState state);
    // A template belongs to its From: saving another user's template makes it one's own
    // after message 139, or is refused (without ask, refused without a question).
    bool ApplyTemplateOwnerRule(DefectRecord& record, bool ask) const;
    bool CanMarkRead() const { return loaded_ && record_.ToID == user_.Id(); }

private:
    bool ReadStoredDefect(qint32 id, db::TableRowset& rows, DefectRecord& record);
    void ShowInForm();
    void SetLoaded(bool loaded);
    bool SaveWithoutLoadedRecord(bool ask);
    // Marks what the form put into the record as written: see Save.
    void MarkFormFieldsWritten(DefectRecord& record) const;
    void ApplySaveRules(DefectRecord& record) const;
    bool StoreEdits(const DefectRecord& edited, bool ask);
    HRESULT WriteOntoStoredVersion(const DefectRecord& edited, DefectRecord& written);
    bool ResolveFailedSave(HRESULT result, bool ask);

    ConnectionProvider& connection_;
    const LookupLists& lookups_;
    const Clock& clock_;
    CurrentDefectEvents& events_;
    DefectForm* form_ = nullptr;
    const LoggedInUser& user_;
    UserPrompt& prompt_;
    qint32 id_ = 0;
    bool loaded_ = false;
    db::TableRowset rows_;
    DefectRecord record_;
    // The pages whose edits the record took since it was read.
    std::set<FormPage> editedPages_;
    // The defect as it was last read from or written to the file: what another workstation's
    // save is compared against.
    DefectRecord readRecord_;
};

} // namespace quil
