#pragma once

#include "document/DefectForm.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace quil {

class CDefectDoc;
class UserPrompt;
class CDescriptionPage;
class CSolutionPage;
class CHistoryPage;
class CAttachmentsPage;

// The form below the list: the current defect's fields and its four pages.
class CDefectView : public QWidget, public DefectForm {
    Q_OBJECT
public:
    CDefectView(CDefectDoc& doc, UserPrompt& prompt, QWidget* parent = nullptr);
    ~CDefectView() override;
    // Fills the lists, creates the pages and registers the form with the document.
    void InitialUpdate();

    bool IsModified() const override { return modified_; }
    void SetModified(bool modified) override;
    void ShowRecord(const DefectRecord& record) override;
    bool TransferToRecord(DefectRecord& record, bool ask) override;
    FormPage ShownPage() const override { return shownPage_; }
    void SetEnabled(bool enabled) override;
    void FocusToField() override;

signals:
    // The user changed a field: the frame updates the commands' enabling.
    void modifiedChanged(bool modified);

protected:
    // After the automatic close, a click or a key in the greyed form opens it again.
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildLayout();
    void OnUserChange();
    void OnPageChanged(int index);
    void ChangeStatus();
    void ShowStatus(qint32 statusId);
    void LoadPage(FormPage page, const DefectRecord& record);
    // The page's fields into the record; the field that refused its text, or nullptr.
    QLineEdit* SavePage(FormPage page, DefectRecord& record);
    void RefuseNonInteger(QLineEdit& field);
    void ShowClosedNotice(int minutes);
    // Opens the connection again and shows the defect; then `target` gets the focus.
    void Reopen(QWidget* target);

    CDefectDoc& doc_;
    UserPrompt& prompt_;
    // The document may go first when the program ends.
    QPointer<CDefectDoc> attachedTo_;
    QComboBox* from_;
    QComboBox* to_;
    QLineEdit* subject_;
    QPushButton* status_;
    QLabel* defectId_;
    QComboBox* priority_;
    QTabWidget* pages_;
    CDescriptionPage* summary_;
    CSolutionPage* details_;
    CHistoryPage* history_;
    CAttachmentsPage* attachments_;
    // Why the fields are grey after the automatic close; it holds the focus meanwhile.
    QLabel* closedNotice_;
    // The field that had the focus when the connection was closed.
    QPointer<QWidget> focusBeforeClose_;
    // The page whose controls hold the record's values.
    FormPage shownPage_ = FormPage::Summary;
    bool modified_ = false;
    // Filling the controls fires their change signals; those are not the user's changes.
    bool loading_ = false;
    bool returningToPage_ = false;
};

} // namespace quil
