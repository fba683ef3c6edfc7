#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace quil {

class ViewOrganizer;

// The organize views dialog (cmd::OrganizeViews): the views the user may see, sorted by name,
// and the name and "Private" of the selected one. A row is saved when it loses the focus, by
// "&Save" and by "&Exit"; Escape and the close box leave without saving. A failure is shown
// and the dialog goes on.
class COrganizeViewsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 141;

    explicit COrganizeViewsDialog(ViewOrganizer& organizer, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Runs one handler, shows its failure, then shows the organizer's state again.
    bool Run(const std::function<void()>& handler);
    void SyncRows();
    void SyncFields();
    void FitColumns();
    // Another row became the current one: the selected row is saved, then the new one loaded;
    // when the save fails the list returns to the selected row.
    void OnRowChanged();
    void OnExit();

    ViewOrganizer& organizer_;
    QTreeWidget* rows_;
    QLineEdit* name_;
    QCheckBox* private_;
    QPushButton* copy_;
    QPushButton* delete_;
    QPushButton* save_;
    QPushButton* exit_;
    // Set while the dialog itself fills the fields, whose signals then carry no user's input.
    bool syncing_ = false;
};

} // namespace quil
