/*
 * Asks for one of the built-in workflows through three radio buttons, the third shown but
 * disabled. The constructor checks the button whose id equals the given choice. accept copies the
 * checked id back into choice_ before closing, so Choice returns the opened value until OK is
 * pressed.
 */
#include "SelectWorkflowDialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quil {

CSelectWorkflowDialog::CSelectWorkflowDialog(int choice, QWidget* parent)
    : QDialog(parent), choice_(choice), workflows_(new QButtonGroup(this)) {
    setWindowTitle(QStringLiteral("Select workflow"));

    auto* intro = new QLabel(
        QStringLiteral("Select the workflow you want to use. The workflow helps you select "
                       "the right status of a defect. You can change your selection later at "
                       "any time you like."),
        this);
    intro->setObjectName(QStringLiteral("introText"));
    intro->setWordWrap(true);

    auto* group = new QGroupBox(QStringLiteral("Workflow"), this);
    auto* standard = new QRadioButton(
        QStringLiteral("Standard workflow for medium and large sized teams with separate "
                       "hotline and/or test department"),
        group);
    auto* simple = new QRadioButton(
        QStringLiteral(
            "Simple workflow for small teams without separate hotline and test department"),
        group);
    auto* imported = new QRadioButton(QStringLiteral("import your own workflow"), group);
    standard->setObjectName(QStringLiteral("standardWorkflow")); // 1071
    simple->setObjectName(QStringLiteral("simpleWorkflow"));     // 1072
    imported->setObjectName(QStringLiteral("importWorkflow"));   // 1073
    // Importing a workflow of one's own is not offered.
    imported->setEnabled(false);
    // The ids match the Workflow values, so the choice passed in and the one read back use the
    // same numbers: opening with 1 checks Simple, and OK with nothing changed leaves Choice at 1.
    workflows_->addButton(standard, Standard);
    workflows_->addButton(simple, Simple);
    workflows_->addButton(imported, Imported);
    // A choice with no button, such as 7 or -1, checks nothing, and OK then stores -1. Imported
    // can still be checked this way though it is disabled, and OK then keeps 2.
    if (QAbstractButton* initial = workflows_->button(choice))
        initial->setChecked(true);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(standard);
    groupLayout->addWidget(simple);
    groupLayout->addWidget(imported);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* help = new QPushButton(QStringLiteral("&Help"), this);
    ok->setObjectName(QStringLiteral("okButton"));         // 1
    cancel->setObjectName(QStringLiteral("cancelButton")); // 2
    help->setObjectName(QStringLiteral("helpButton"));     // 9
    ok->setDefault(true);
    // Hidden but still connected to reject, so closing goes through reject and leaves choice_
    // untouched.
    cancel->setVisible(false);
    connect(ok, &QPushButton::clicked, this, &CSelectWorkflowDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CSelectWorkflowDialog::reject);
    // Help does not close the dialog; it only emits the signal.
    connect(help, &QPushButton::clicked, this, &CSelectWorkflowDialog::helpRequested);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(group);
    layout->addLayout(buttons);
    setMinimumWidth(480);
}

void CSelectWorkflowDialog::accept() {
    // checkedId is read before QDialog::accept ends exec, so Choice is current once exec returns
    // Accepted.
    choice_ = workflows_->checkedId();
    QDialog::accept();
}

} // namespace quil
