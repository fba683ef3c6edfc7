/*
 * Builds the login choice from a prepared request: one combo box entry per request entry,
 * preselected as the request says, with OK, Cancel and a hidden administration button. The dialog
 * ends as Accepted, Rejected or LoginAnswer::kAdministration. The caller then reads Selected() as
 * an index into the request's entries.
 */
#include "LoginDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quil {

CLoginDialog::CLoginDialog(const LoginRequest& request, QWidget* parent)
    : QDialog(parent), users_(new QComboBox(this)) {
    setObjectName(QStringLiteral("login"));
    setWindowTitle(QStringLiteral("Login"));
    users_->setObjectName(QStringLiteral("users"));
    for (const LoginRequest::Entry& entry : request.entries)
        users_->addItem(entry.text, entry.data);
    users_->setCurrentIndex(request.selected);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* administration =
        buttons->addButton(QStringLiteral("&Administration"), QDialogButtonBox::ActionRole);
    administration->setObjectName(QStringLiteral("administration"));
    // The button stays out of sight unless something shows it; its object name lets it be found.
    administration->hide();
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A third result, apart from Accepted and Rejected, tells the caller that administration was
    // asked for.
    connect(administration, &QPushButton::clicked, this,
            [this] { done(LoginAnswer::kAdministration); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Please select your user name from the list."), this));
    layout->addWidget(users_);
    layout->addWidget(buttons);
}

int CLoginDialog::Selected() const {
    // Because the items follow request.entries one for one, this index points straight into the
    // request.
    return users_->currentIndex();
}

} // namespace quil
