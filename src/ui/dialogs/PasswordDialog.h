#pragma once

#include <QDialog>

class QLineEdit;

namespace quil {

// Asks for a database server's password. The address shown is already without any password;
// the one typed is handed to the connection that asked and kept nowhere else.
class CPasswordDialog : public QDialog {
    Q_OBJECT
public:
    CPasswordDialog(const QString& displayAddress, const QString& user, QWidget* parent = nullptr);
    QString Password() const;

private:
    QLineEdit* password_;
};

} // namespace quil
