#pragma once

namespace quil {

struct DefectRecord;

// The pages of the form, each showing and editing its own fields of the record.
enum class FormPage { Summary, Details, History, Attachments };

// The form view as the document sees it: the controls that show and edit the current defect.
class DefectForm {
public:
    virtual ~DefectForm() = default;
    // True after the user changed a control (or the status); false after a record was shown.
    virtual bool IsModified() const = 0;
    virtual void SetModified(bool modified) = 0;
    // Shows the record in the controls and clears the modified flag.
    virtual void ShowRecord(const DefectRecord& record) = 0;
    // Moves the values of the controls above the pages and of the page shown into the record.
    // False when a value is refused: nothing is to be saved. With ask the user is told why; a
    // save in the background refuses silently and leaves the edits for the user's next save.
    virtual bool TransferToRecord(DefectRecord& record, bool ask) = 0;
    // The page whose controls hold the record's values.
    virtual FormPage ShownPage() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    // Shows the first page and puts the keyboard focus into the subject, where a new defect
    // is typed first.
    virtual void FocusForNewDefect() = 0;
};

} // namespace quil
