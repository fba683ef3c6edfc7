#pragma once

#include "base/UserPrompt.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace quil {

// A message the user can silence for good. One or two buttons, as the request says; Escape and
// the close button act as the last button shown.
class CHintDialog : public QDialog {
    Q_OBJECT
public:
    explicit CHintDialog(const HintRequest& request, QWidget* parent = nullptr);

    // The button that ended the dialog and whether the user asked not to see the hint again.
    HintAnswer Answer() const;

    void reject() override;

private:
    HintRequest request_;
    QLabel* messageLabel_;
    QCheckBox* doNotShowAgain_;
    QPushButton* firstButton_;
    QPushButton* secondButton_;
};

} // namespace quil
