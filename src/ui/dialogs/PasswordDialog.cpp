/*
 * Builds a modal password prompt that shows the server address and the user as plain-text labels
 * above a masked password field with OK and Cancel; the caller reads Password() once exec returns
 * Accepted.
 */
#include "PasswordDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quil {

CPasswordDialog::CPasswordDialog(const QString& displayAddress, const QString& user,
                                 QWidget* parent)
    : QDialog(parent), password_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("password"));
    setWindowTitle(QStringLiteral("Database Password"));
    password_->setObjectName(QStringLiteral("passwordEdit"));
    password_->setEchoMode(QLineEdit::Password);
    // Nothing typed here may end up in the desktop's input history or on the clipboard.
    password_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                   Qt::ImhNoPredictiveText);

    auto* intro = new QLabel(QStringLiteral("The database server asks for a password."), this);
    auto* address = new QLabel(displayAddress, this);
    address->setObjectName(QStringLiteral("address"));
    // Plain text makes an address containing markup characters show literally.
    address->setTextFormat(Qt::PlainText);
    // The address can be selected and copied, but not edited.
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* userName = new QLabel(user, this);
    userName->setObjectName(QStringLiteral("user"));
    userName->setTextFormat(Qt::PlainText);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Database:"), address);
    form->addRow(QStringLiteral("User:"), userName);
    form->addRow(QStringLiteral("&Password:"), password_);

    // OK accepts and Cancel or Escape rejects; the caller decides by exec's result whether to read
    // the password.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Focus starts on the password so the user can type at once.
    password_->setFocus();
}

// The text exactly as typed, untrimmed; empty when nothing was typed.
QString CPasswordDialog::Password() const {
    return password_->text();
}

} // namespace quil
