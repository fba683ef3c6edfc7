/*
 * Lets the user pick whom to mail the selected defects to, whether to attach their files, the
 * sending method and a comment. The constructor shows the choices from a SendDialogHistory, and
 * ReadChoices copies the controls' current state back into one. The method combo lists
 * kManualMailMethods in order; ManualMailMethodPosition and ManualMailMethodAt turn a method into
 * a combo index and back. Send accepts the dialog and Cancel rejects it.
 */
#include "SendMailDialog.h"

#include "ui/common/TabLeavesField.h"
#include "ui/dialogs/HelpKey.h"
#include "workstation/LocalSettings.h"
#include "workstation/MailMethod.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quil {
namespace {

// The object name lets tests and other code find the box with findChild.
QCheckBox* CheckBox(const char* name, const char* text, bool checked, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromLatin1(text), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(checked);
    return box;
}

} // namespace

CSendMailDialog::CSendMailDialog(const SendDialogHistory& choices, QWidget* parent)
    : QDialog(parent), to_(CheckBox("to", "add 'to:' field to the recipients", choices.to, this)),
      from_(CheckBox("from", "add 'from:' field to the recipients", choices.from, this)),
      extra_(
          CheckBox("extra", "add the following addresses to the recipients", choices.extra, this)),
      addresses_(new QLineEdit(choices.address, this)),
      attach_(CheckBox("attach", "send defect attachments", choices.attach, this)),
      method_(new QComboBox(this)), comment_(new QPlainTextEdit(choices.comment, this)) {
    setObjectName(QStringLiteral("sendMailDialog"));
    setWindowTitle(QStringLiteral("send mails..."));
    addresses_->setObjectName(QStringLiteral("addresses"));
    method_->setObjectName(QStringLiteral("sendMethod"));
    for (const MailMethod method : kManualMailMethods)
        method_->addItem(DisplayName(method));
    // The remembered method is mapped to its position in the manual list, since the combo holds
    // only those methods.
    method_->setCurrentIndex(ManualMailMethodPosition(choices.sendMethod));
    comment_->setObjectName(QStringLiteral("comment"));
    TabLeavesField::Install(*comment_);
    AddHelpKey(*this, QStringLiteral("Mail"));
    // The addresses count only while their box is checked.
    addresses_->setEnabled(extra_->isChecked());
    // Unchecking only disables the addresses field. Its text is kept and ReadChoices still copies
    // it.
    connect(extra_, &QCheckBox::toggled, addresses_, &QLineEdit::setEnabled);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* send = buttons->addButton(QStringLiteral("Send"), QDialogButtonBox::AcceptRole);
    send->setObjectName(QStringLiteral("send"));
    // As the default button, Send is pressed by Enter, for example from the addresses field.
    send->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* methodRow = new QFormLayout;
    methodRow->addRow(QStringLiteral("send method:"), method_);
    auto* layout = new QVBoxLayout(this);
    // The casts give the braced list a single element type, so the loop can deduce it.
    for (QWidget* widget :
         {static_cast<QWidget*>(to_), static_cast<QWidget*>(from_), static_cast<QWidget*>(extra_),
          static_cast<QWidget*>(addresses_), static_cast<QWidget*>(attach_)})
        layout->addWidget(widget);
    layout->addLayout(methodRow);
    layout->addWidget(new QLabel(QStringLiteral("add comment:"), this));
    layout->addWidget(comment_, 1);
    layout->addWidget(buttons);
    // An initial size; the comment field takes the extra height through its stretch of 1.
    resize(420, 360);
}

void CSendMailDialog::ReadChoices(SendDialogHistory& choices) const {
    // Every field is overwritten, whatever the box states, including the addresses while extra is
    // unchecked.
    choices.to = to_->isChecked();
    choices.from = from_->isChecked();
    choices.extra = extra_->isChecked();
    choices.attach = attach_->isChecked();
    choices.address = addresses_->text();
    choices.comment = comment_->toPlainText();
    // The combo index is turned back into a method through the same manual list used to fill it.
    choices.sendMethod = ManualMailMethodAt(method_->currentIndex());
}

} // namespace quil
