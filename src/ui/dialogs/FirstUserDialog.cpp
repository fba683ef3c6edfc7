/*
 * Shows a form for the first user's name, login name and e-mail, seeded from a suggested
 * FirstUser, and enables OK only while FirstUserProblem finds nothing wrong with the entries.
 * Every edit in any of the three fields reruns that check through ShowProblem, which shows the
 * problem under the form. Entered reads the three fields back as they stand.
 */
#include "FirstUserDialog.h"

#include "organizers/FirstUser.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quil {

CFirstUserDialog::CFirstUserDialog(const FirstUser& suggested, QWidget* parent)
    : QDialog(parent), name_(new QLineEdit(suggested.name, this)),
      login_(new QLineEdit(suggested.loginName, this)),
      email_(new QLineEdit(suggested.email, this)), problem_(new QLabel(this)) {
    setObjectName(QStringLiteral("firstUser"));
    setWindowTitle(QStringLiteral("First user"));
    name_->setObjectName(QStringLiteral("name"));
    login_->setObjectName(QStringLiteral("loginName"));
    email_->setObjectName(QStringLiteral("email"));
    email_->setPlaceholderText(QStringLiteral("anna@example.org"));
    // Room for a usual address without scrolling.
    email_->setMinimumWidth(email_->fontMetrics().averageCharWidth() * 36);

    auto* intro = new QLabel(QStringLiteral("This database has no users yet. Tell who you are: "
                                            "you become its first user and are logged in."),
                             this);
    intro->setWordWrap(true);
    problem_->setObjectName(QStringLiteral("problem"));
    // Plain text, so a problem text with angle brackets or ampersands shows as written and not as
    // markup.
    problem_->setTextFormat(Qt::PlainText);
    problem_->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Name:"), name_);
    form->addRow(QStringLiteral("&Login name:"), login_);
    form->addRow(QStringLiteral("&E-mail:"), email_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // ok_ must be set before the first ShowProblem call below, which enables or disables it.
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (QLineEdit* edit : {name_, login_, email_})
        connect(edit, &QLineEdit::textChanged, this, &CFirstUserDialog::ShowProblem);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(problem_);
    layout->addWidget(buttons);
    // The check runs once before any typing, so suggested entries that already fail start with OK
    // off and their problem shown.
    ShowProblem();
    // The first entry still missing takes the focus.
    for (QLineEdit* edit : {name_, login_, email_}) {
        // A field holding only blanks counts as missing here; when all three are filled, focus
        // stays where Qt puts it.
        if (edit->text().trimmed().isEmpty()) {
            edit->setFocus();
            break;
        }
    }
}

FirstUser CFirstUserDialog::Entered() const {
    return {name_->text(), login_->text(), email_->text()};
}

void CFirstUserDialog::ShowProblem() {
    // An empty problem text means the entries pass: the label empties and OK turns on.
    const QString problem = FirstUserProblem(Entered());
    problem_->setText(problem);
    ok_->setEnabled(problem.isEmpty());
}

} // namespace quil
