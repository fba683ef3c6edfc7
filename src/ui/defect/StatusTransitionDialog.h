#pragma once

#include <QDialog>
#include <exception>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quil {

struct LookupLists;
class UserPrompt;

// The status transition dialog: the statuses the workflow offers after the current one, their
// descriptions and a comment for the history.
class CStatusTransitionDialog : public QDialog {
    Q_OBJECT
public:
    CStatusTransitionDialog(const LookupLists& lists, qint32 currentStatus, UserPrompt& prompt,
                            QWidget* parent = nullptr);
    // After OK: the chosen status.
    qint32 CurrentStatus() const;
    QString Comment() const;

    // A failure while accepting ends the dialog and is thrown from here, once Qt's event loop
    // is left behind: no exception may travel through Qt's own code.
    int exec() override;

private:
    void FillList();
    void SelectionChanged();
    qint32 SelectedStatus() const;
    void TryAccept();
    void Accept();

    const LookupLists& lists_;
    qint32 currentStatus_;
    UserPrompt& prompt_;
    QString comment_;
    std::exception_ptr failure_;

    QListWidget* statusList_;
    QLineEdit* commentEdit_;
    QLabel* description_;
    QCheckBox* showAll_;
    QPushButton* ok_;
};

} // namespace quil
