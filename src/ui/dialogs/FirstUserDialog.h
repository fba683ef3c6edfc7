#pragma once

#include "base/UserPrompt.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quil {

// The first user of a database that has none: name, login name and e-mail address in one
// form. OK is offered once the entries can be stored; until then the form says what is
// missing.
class CFirstUserDialog : public QDialog {
    Q_OBJECT
public:
    explicit CFirstUserDialog(const FirstUser& suggested, QWidget* parent = nullptr);
    FirstUser Entered() const;

private:
    void ShowProblem();

    QLineEdit* name_;
    QLineEdit* login_;
    QLineEdit* email_;
    QLabel* problem_;
    QPushButton* ok_;
};

} // namespace quil
