/*
 * Builds the page of shared options (the compaction schedule, backups to keep, the e-mail
 * template, the mail and ZIP tool command lines and the attachment folder) and moves them between
 * OptionsValues and the widgets. Fill loads the values and sets each field read-only, disabled or
 * enabled by whether the database is on a server and whether the user may edit shared options.
 * Take then reads the widgets through Fields, checks them with CheckSharedOptions and
 * CheckAttachmentFolder, and writes values.shared only when every check passes, handing a refused
 * widget to RefuseField. Take acts on the editable_ and serverDatabase_ flags the last Fill set.
 * The browse buttons fill the tool and folder fields through the prompt's file chooser.
 */
#include "GlobalOptionsPage.h"

#include "base/UserPrompt.h"
#include "ui/common/DialogParts.h"
#include "ui/common/FixedPitchFont.h"
#include "ui/common/TabLeavesField.h"

#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

namespace quil {
namespace {

// A digits-only field whose arrows stay inside the page's range, while a typed number outside
// it is kept to be refused, with the range, when the page is taken.
class RangeSpinBox : public QSpinBox {
public:
    explicit RangeSpinBox(int high) : high_(high) {
        // The box itself takes up to 999999, so a typed number above high_ is kept as typed; only
        // the arrows are held to 0..high_.
        setRange(0, 999999);
        // Holding an arrow speeds the steps up.
        setAccelerated(true);
    }
    void stepBy(int steps) override {
        // Example: at 45 with high_ 30, one step up gives clamp(46, 0, 30) = 30, so a step from
        // above the range lands on its top.
        setValue(std::clamp(value() + steps, 0, high_));
        // The stepped number is selected, so typing next replaces it.
        selectAll();
    }

protected:
    // The arrows grey out at the ends of 0..high_, not of the box's own range: above high_ only
    // the down arrow is enabled.
    StepEnabled stepEnabled() const override {
        StepEnabled enabled = StepNone;
        if (value() > 0)
            enabled |= StepDownEnabled;
        if (value() < high_)
            enabled |= StepUpEnabled;
        return enabled;
    }

private:
    int high_;
};

// The label has no parent yet; it gets one once added to a layout of a widget.
QLabel* Wrapped(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

} // namespace

CGlobalOptionsPage::CGlobalOptionsPage(UserPrompt& prompt, QWidget* parent)
    : QWidget(parent), prompt_(prompt) {
    compressEveryNDays_ = new RangeSpinBox(kMaxCompressEveryNDays);
    compressEveryNDays_->setObjectName(QStringLiteral("compressEveryNDays"));
    compressGrowthFactor_ = new QComboBox;
    compressGrowthFactor_->setObjectName(QStringLiteral("compressGrowthFactor"));
    // The chosen index itself is stored as CompressGrowthFactor (see Fill and Fields), so the
    // order of these entries must match the stored numbers.
    compressGrowthFactor_->addItems(GrowthFactorEntries());
    backupsToKeep_ = new RangeSpinBox(kMaxBackupsToKeep);
    backupsToKeep_->setObjectName(QStringLiteral("backupsToKeep"));

    emailTemplate_ = new QPlainTextEdit;
    emailTemplate_->setObjectName(QStringLiteral("emailTemplate"));
    // The template's columns line up as in the mails it makes.
    emailTemplate_->setFont(FixedPitchFont(QFontDatabase::systemFont(QFontDatabase::FixedFont)));
    // Tab moves the focus on instead of typing a tab character into the template.
    emailTemplate_->setTabChangesFocus(true);
    // Lines stay unwrapped, so a long line shows as one line, as it is stored.
    emailTemplate_->setLineWrapMode(QPlainTextEdit::NoWrap);
    TabLeavesField::Install(*emailTemplate_);
    connect(emailTemplate_, &QPlainTextEdit::textChanged, this, [this] {
        // The stored template holds at most so many characters.
        const int limit = SystemSettings::kTemplateBuffer - 1;
        // characterCount also counts the document's closing paragraph separator, hence the - 1
        // before comparing with the limit.
        if (emailTemplate_->document()->characterCount() - 1 <= limit)
            return;
        QTextCursor cursor = emailTemplate_->textCursor();
        const int position = cursor.position();
        // Text over the limit, from a paste for instance, is cut to its first limit characters;
        // the setPlainText call fires textChanged again, which returns at once since the text now
        // fits.
        emailTemplate_->setPlainText(emailTemplate_->toPlainText().left(limit));
        // setPlainText moves the cursor, so the old position is put back, held to the new end of
        // the text.
        cursor.setPosition(std::min(position, limit));
        emailTemplate_->setTextCursor(cursor);
    });
    sendmailTool_ = new QLineEdit;
    sendmailTool_->setObjectName(QStringLiteral("sendmailTool"));
    compressionTool_ = new QLineEdit;
    compressionTool_->setObjectName(QStringLiteral("compressionTool"));
    for (QLineEdit* tool : {sendmailTool_, compressionTool_})
        tool->setMaxLength(SystemSettings::kToolBuffer - 1);
    browseMailTool_ = new QPushButton(QStringLiteral("..."));
    browseMailTool_->setObjectName(QStringLiteral("browseMailTool"));
    browseZipTool_ = new QPushButton(QStringLiteral("..."));
    browseZipTool_->setObjectName(QStringLiteral("browseZipTool"));
    for (QPushButton* button : {browseMailTool_, browseZipTool_}) {
        // Not an auto-default button, so Enter in the dialog never presses a browse button.
        button->setAutoDefault(false);
        // One and a half times the button's height: a 24-pixel-high button is 36 pixels wide.
        button->setFixedWidth(button->sizeHint().height() * 3 / 2);
    }
    connect(browseMailTool_, &QPushButton::clicked, this, [this] { Browse(Tool::Mail); });
    connect(browseZipTool_, &QPushButton::clicked, this, [this] { Browse(Tool::Zip); });

    auto* compaction = new QGroupBox(QStringLiteral("Compact and Repair database"));
    auto* compactionLayout = new QFormLayout(compaction);
    compactionLayout->addRow(QStringLiteral("every 'n' days (0..off)"), compressEveryNDays_);
    compactionLayout->addRow(QStringLiteral("after size increase of"), compressGrowthFactor_);
    compactionLayout->addRow(QStringLiteral("number of backups to keep"), backupsToKeep_);

    auto* mail = new QGroupBox(QStringLiteral("email template and tools"));
    auto* mailLayout = new QGridLayout(mail);
    mailLayout->addWidget(new QLabel(QStringLiteral("template:")), 0, 0, Qt::AlignTop);
    mailLayout->addWidget(emailTemplate_, 0, 1, 1, 2);
    mailLayout->addWidget(
        Wrapped(QStringLiteral(
            "NOTE: The path specified here must be valid for all users. If you are working in a "
            "network environment, be sure to choose a path valid for everyone, such as "
            "/mnt/team/tools/sendtool. And remember to add command variables!")),
        1, 0, 1, 3);
    mailLayout->addWidget(new QLabel(QStringLiteral("Mail tool:")), 2, 0);
    mailLayout->addWidget(sendmailTool_, 2, 1);
    mailLayout->addWidget(browseMailTool_, 2, 2);
    mailLayout->addWidget(new QLabel(QStringLiteral("ZIP tool:")), 3, 0);
    mailLayout->addWidget(compressionTool_, 3, 1);
    mailLayout->addWidget(browseZipTool_, 3, 2);
    auto* defaults = Wrapped(
        QStringLiteral("The \"...\" buttons put the chosen program in quotes and add its default "
                       "arguments.\nMail tool: %1\nZIP tool (Info-ZIP zip packs the whole folder, "
                       "without folder names, as no shell expands wildcards): %2")
            .arg(DefaultToolArguments(Tool::Mail), DefaultToolArguments(Tool::Zip)));
    // Plain text, so the arguments show literally and not as markup.
    defaults->setTextFormat(Qt::PlainText);
    defaults->setObjectName(QStringLiteral("defaultArguments"));
    mailLayout->addWidget(defaults, 4, 0, 1, 3);
    mailLayout->setColumnStretch(1, 1);
    // Row 0, the template, takes the group's extra height, and column 1, the entries, its extra
    // width.
    mailLayout->setRowStretch(0, 1);

    attachmentRoot_ = new QLineEdit;
    attachmentRoot_->setObjectName(QStringLiteral("attachmentRoot"));
    attachmentRoot_->setMaxLength(SystemSettings::kFolderBuffer - 1);
    browseAttachmentRoot_ = new QPushButton(QStringLiteral("..."));
    browseAttachmentRoot_->setObjectName(QStringLiteral("browseAttachmentRoot"));
    browseAttachmentRoot_->setAutoDefault(false);
    browseAttachmentRoot_->setFixedWidth(browseAttachmentRoot_->sizeHint().height() * 3 / 2);
    connect(browseAttachmentRoot_, &QPushButton::clicked, this,
            &CGlobalOptionsPage::BrowseAttachmentRoot);
    // Its text is set in Fill, as it depends on whether the database is on a server.
    attachmentNote_ = Wrapped(QString());
    attachmentNote_->setObjectName(QStringLiteral("attachmentNote"));
    auto* attachments = new QGroupBox(QStringLiteral("attachments"));
    auto* attachmentsLayout = new QGridLayout(attachments);
    auto* attachmentLabel = new QLabel(QStringLiteral("Attachment folder (server databases):"));
    attachmentLabel->setBuddy(attachmentRoot_);
    attachmentsLayout->addWidget(attachmentLabel, 0, 0, 1, 2);
    attachmentsLayout->addWidget(attachmentRoot_, 1, 0);
    attachmentsLayout->addWidget(browseAttachmentRoot_, 1, 1);
    attachmentsLayout->addWidget(attachmentNote_, 2, 0, 1, 2);
    attachmentsLayout->setColumnStretch(0, 1);

    auto* layout = new QVBoxLayout(this);
    // Empty until Fill, which words it by whether the user may edit.
    heading_ = Wrapped(QString());
    heading_->setObjectName(QStringLiteral("globalHeading"));
    layout->addWidget(heading_);
    layout->addWidget(compaction);
    // The mail group, and with it the template, takes the page's extra height.
    layout->addWidget(mail, 1);
    layout->addWidget(attachments);
}

void CGlobalOptionsPage::Fill(const OptionsValues& values) {
    compressEveryNDays_->setValue(values.shared.CompressEveryNDays);
    compressGrowthFactor_->setCurrentIndex(values.shared.CompressGrowthFactor);
    backupsToKeep_->setValue(values.shared.BackupsToKeep);
    emailTemplate_->setPlainText(values.shared.email_template);
    sendmailTool_->setText(values.shared.sendmailTool);
    compressionTool_->setText(values.shared.compressionTool);
    serverDatabase_ = values.serverDatabase;
    // Kept for Take as well: a page that may not be edited takes nothing.
    editable_ = values.sharedEditable;
    heading_->setText(editable_ ? QStringLiteral("These settings are global and affect all users.")
                                : QStringLiteral("These settings are global and affect all users. "
                                                 "Only an administrator of the database may "
                                                 "change them."));
    // Read-only texts can still be read in full and copied.
    for (QLineEdit* field : {sendmailTool_, compressionTool_, attachmentRoot_})
        field->setReadOnly(!editable_);
    emailTemplate_->setReadOnly(!editable_);
    // These controls are disabled instead of read-only.
    for (QWidget* field : std::initializer_list<QWidget*>{
             compressEveryNDays_, compressGrowthFactor_, browseMailTool_, browseZipTool_})
        field->setEnabled(editable_);
    // A server keeps no numbered copies: its own backups serve.
    backupsToKeep_->setEnabled(!serverDatabase_ && editable_);
    // The tooltip says why the box is off, and only when a server is the cause.
    backupsToKeep_->setToolTip(serverDatabase_
                                   ? QStringLiteral("The server's own backups replace the "
                                                    "copies a database file keeps.")
                                   : QString());
    // Enabled, and read-only when not editable, only for a server; for a database file it only
    // shows the folder beside the file.
    attachmentRoot_->setEnabled(serverDatabase_);
    browseAttachmentRoot_->setEnabled(serverDatabase_ && editable_);
    if (serverDatabase_) {
        attachmentRoot_->setText(values.shared.attachmentRoot);
        attachmentNote_->setText(
            QStringLiteral("Every workstation must reach it under this path (a mounted share); "
                           "one that reaches it elsewhere sets its own on the Other page."));
    } else {
        // For a database file the folder is shown with the platform's separators; Fields never
        // reads it back.
        attachmentRoot_->setText(QDir::toNativeSeparators(values.fileAttachmentRoot));
        attachmentNote_->setText(
            QStringLiteral("A database file keeps the attachments in this folder beside itself."));
    }
}

SharedOptions CGlobalOptionsPage::Fields() const {
    // Reads the widgets as they stand, without any check; for a database file attachmentRoot keeps
    // the value a default SharedOptions has.
    SharedOptions fields;
    fields.CompressEveryNDays = compressEveryNDays_->value();
    fields.CompressGrowthFactor = compressGrowthFactor_->currentIndex();
    fields.BackupsToKeep = backupsToKeep_->value();
    fields.email_template = emailTemplate_->toPlainText();
    fields.sendmailTool = sendmailTool_->text();
    fields.compressionTool = compressionTool_->text();
    // A file's folder is only shown: it is no setting.
    if (serverDatabase_)
        fields.attachmentRoot = attachmentRoot_->text().trimmed();
    return fields;
}

bool CGlobalOptionsPage::Take(OptionsValues& values, const std::function<void()>& show) {
    // A user who may not edit leaves values unchanged and passes, so the dialog can still close.
    if (!editable_)
        return true;
    const SharedOptions fields = Fields();
    // CheckSharedOptions names the first field it refuses; the switch maps that field to its
    // widget.
    if (const std::optional<SharedField> refused = CheckSharedOptions(fields, prompt_)) {
        switch (*refused) {
        case SharedField::CompressEveryNDays:
            return RefuseField(compressEveryNDays_, show);
        case SharedField::BackupsToKeep:
            return RefuseField(backupsToKeep_, show);
        case SharedField::MailTool:
            return RefuseField(sendmailTool_, show);
        case SharedField::ZipTool:
            return RefuseField(compressionTool_, show);
        }
        // Only a SharedField outside the four cases reaches this: the page stays open with no
        // field focused.
        return false;
    }
    // The entered folder is compared with the stored one, which values.shared still holds because
    // it is overwritten only below.
    if (!CheckAttachmentFolder(fields.attachmentRoot, values.shared.attachmentRoot, prompt_))
        return RefuseField(attachmentRoot_, show);
    // The whole shared block is replaced at once, and only after every check has passed.
    values.shared = fields;
    return true;
}

void CGlobalOptionsPage::BrowseAttachmentRoot() {
    FileChoice choice;
    choice.mode = FileChoice::Mode::Folder;
    // The folder chooser starts at the folder in the field; cancelling leaves the field unchanged.
    choice.initialName = attachmentRoot_->text();
    if (const std::optional<QString> folder = prompt_.ChooseFile(choice))
        attachmentRoot_->setText(*folder);
}

void CGlobalOptionsPage::Browse(Tool tool) {
    FileChoice choice;
    choice.filter = QStringLiteral("Programs|*||");
    choice.executablesOnly = true;
    const std::optional<QString> program = prompt_.ChooseFile(choice);
    // Cancelling the file choice leaves the tool line unchanged.
    if (!program)
        return;
    // No command line from BrowsedToolCommandLine also leaves the line unchanged; otherwise it
    // goes into the field of the tool browsed for.
    if (const std::optional<QString> commandLine = BrowsedToolCommandLine(tool, *program, prompt_))
        (tool == Tool::Mail ? sendmailTool_ : compressionTool_)->setText(*commandLine);
}

} // namespace quil
