#pragma once

#include <QDialog>

class QButtonGroup;

namespace quil {

// The choice of the built-in workflow for a new or converted database. The radio buttons are
// read only by OK, so closing the dialog keeps the choice it was opened with.
class CSelectWorkflowDialog : public QDialog {
    Q_OBJECT
public:
    enum Workflow { Standard = 0, Simple = 1, Imported = 2 };

    explicit CSelectWorkflowDialog(int choice = Standard, QWidget* parent = nullptr);

    // The index of the chosen workflow; -1 when OK found no button checked.
    int Choice() const { return choice_; }

    void accept() override;

signals:
    // The Help button; the help topic is shown by whoever listens.
    void helpRequested();

private:
    int choice_;
    QButtonGroup* workflows_;
};

} // namespace quil
