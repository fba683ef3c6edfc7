#pragma once

#include "base/UserPrompt.h"

#include <QDialog>

class QComboBox;

namespace quil {

// The login dialog: the user picks his name from a list the document prepared. Ends with OK,
// Cancel, or the hidden "&Administration" button's 1055.
class CLoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit CLoginDialog(const LoginRequest& request, QWidget* parent = nullptr);
    // The entry selected now; -1 for none.
    int Selected() const;

private:
    QComboBox* users_;
};

} // namespace quil
