/*
 * Edits how the workstation sends mail: three exclusive radio buttons, each followed by an
 * indented explanation, a program field under the system-mail choice, and two check boxes. Fill
 * copies OptionsValues into the controls. Take reads them back, but only after the program has
 * passed CheckSendmailProgram, so a refusal leaves the values untouched. The prompt is held by
 * reference and must outlive the page.
 */
#include "MailOptionsPage.h"

#include "ui/common/DialogParts.h"
#include "workstation/MailMethod.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quil {
namespace {

// The indent of 24 pixels puts the text under the radio button's label; the label has no parent
// until a layout places it on the page.
QLabel* Explanation(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setIndent(24);
    return label;
}

} // namespace

CMailOptionsPage::CMailOptionsPage(UserPrompt& prompt, QWidget* parent)
    : QWidget(parent), prompt_(prompt) {
    auto* method = new QGroupBox(QStringLiteral("Method"));
    auto* methodLayout = new QVBoxLayout(method);
    // The mail client's button: here the system mail hands the message to sendmail.
    systemMail_ = new QRadioButton(DisplayName(MailMethod::SystemMail));
    systemMail_->setObjectName(QStringLiteral("systemMail"));
    tool_ = new QRadioButton(DisplayName(MailMethod::ExternalTool));
    tool_->setObjectName(QStringLiteral("mailTool"));
    noMail_ = new QRadioButton(DisplayName(MailMethod::NoMail));
    noMail_->setObjectName(QStringLiteral("noMail"));
    // The group is exclusive, so checking one button unchecks the others; it is parented to the
    // page, which keeps it alive.
    auto* buttons = new QButtonGroup(this);
    for (QRadioButton* button : {systemMail_, tool_, noMail_})
        buttons->addButton(button);

    sendmailProgram_ = new QLineEdit;
    sendmailProgram_->setObjectName(QStringLiteral("sendmailProgram"));
    auto* program = new QFormLayout;
    // The same 24-pixel left margin as the explanations puts the program field under the
    // system-mail choice.
    program->setContentsMargins(24, 0, 0, 0);
    program->addRow(QStringLiteral("Mail &program:"), sendmailProgram_);

    methodLayout->addWidget(systemMail_);
    methodLayout->addWidget(
        Explanation(QStringLiteral("Sends mail via this computer's mail system: the program "
                                   "below receives each message (as sendmail does, with "
                                   "\"-t -i\"). Requires a valid email configuration on this "
                                   "computer.")));
    methodLayout->addLayout(program);
    methodLayout->addWidget(tool_);
    methodLayout->addWidget(Explanation(QStringLiteral(
        "Uses an external tool to send mails. See the user guide for more information.")));
    methodLayout->addWidget(noMail_);
    methodLayout->addWidget(Explanation(
        QStringLiteral("Does not send mail. Uses Quillon's internal notification mechanism.")));

    includeAttachments_ = new QCheckBox(QStringLiteral("Include defect attachments in mails"));
    includeAttachments_->setObjectName(QStringLiteral("includeAttachments"));
    mailOwnChanges_ = new QCheckBox(QStringLiteral("Mail me my own changes too"));
    mailOwnChanges_->setObjectName(QStringLiteral("mailOwnChanges"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(method);
    layout->addWidget(includeAttachments_);
    layout->addWidget(mailOwnChanges_);
    layout->addStretch();
}

void CMailOptionsPage::Fill(const OptionsValues& values) {
    switch (values.mailMethod) {
    case MailMethod::ExternalTool:
        tool_->setChecked(true);
        break;
    case MailMethod::NoMail:
        noMail_->setChecked(true);
        break;
    // An unconfigured method is shown as system mail, so a Take that follows writes
    // MailMethod::SystemMail: opening and confirming turns NotConfigured into SystemMail.
    case MailMethod::NotConfigured:
    case MailMethod::SystemMail:
        systemMail_->setChecked(true);
        break;
    }
    // The sheet opens with the method chosen, so that the arrow keys change it at once.
    for (QRadioButton* button : {systemMail_, tool_, noMail_})
        if (button->isChecked())
            button->setFocus();
    // The program is filled in whatever the method, so switching methods back and forth keeps it.
    sendmailProgram_->setText(values.sendmailProgram);
    includeAttachments_->setChecked(values.includeAttachments);
    mailOwnChanges_->setChecked(values.mailOwnChanges);
}

bool CMailOptionsPage::Take(OptionsValues& values, const std::function<void()>& show) {
    // Anything other than the tool or no mail counts as system mail, including the case where no
    // button is checked.
    const MailMethod method = tool_->isChecked()     ? MailMethod::ExternalTool
                              : noMail_->isChecked() ? MailMethod::NoMail
                                                     : MailMethod::SystemMail;
    // The check comes before any write to values, so a refused Take changes nothing and returns
    // whatever RefuseField returns.
    if (!CheckSendmailProgram(method, sendmailProgram_->text(), prompt_))
        return RefuseField(sendmailProgram_, show);
    values.mailMethod = method;
    // The program is stored even when another method was chosen, so it is still there if system
    // mail is chosen later.
    values.sendmailProgram = sendmailProgram_->text();
    values.includeAttachments = includeAttachments_->isChecked();
    values.mailOwnChanges = mailOwnChanges_->isChecked();
    return true;
}

} // namespace quil
