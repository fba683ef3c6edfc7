#pragma once

namespace quil {

struct DefectRecord;

// The form view as the document sees it: the controls that show and edit the current defect.
class DefectForm {
public:
    virtual ~DefectForm() = default;
    // True after the user changed a control (or the status); false after a record was shown.
    virtual bool IsModified() const = 0;
    virtual void SetModified(bool modified) = 0;
    // Shows the record in the controls and clears the modified flag.
    virtual void ShowRecord(const DefectRecord& record) = 0;
    // Moves the controls' values into the record, marking Defect_ID Ignore. False when a value
    // is refused: nothing is to be saved. With ask the user is told why; a save in the
    // background refuses silently and leaves the edits for the user's next save.
    virtual bool TransferToRecord(DefectRecord& record, bool ask) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    // Puts the keyboard focus into the "To" field, as a new defect wants it.
    virtual void FocusToField() = 0;
};

} // namespace quil
