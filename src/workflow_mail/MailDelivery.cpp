#include "MailDelivery.h"

#include "MailComposition.h"
#include "MailTransport.h"
#include "TempFiles.h"
#include "base/ContextTrace.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/Result.h"
#include "base/UserPrompt.h"
#include "defects/DefectRecord.h"
#include "defects/LookupLists.h"
#include "workstation/LocalSettings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace quil {

namespace {

void ShowToolFailed(const char* tool, int code) {
    Prompt().MessageBox(FormatMessage(msg::ExternalToolFailed, tool, code), mb::Ok | mb::IconError);
}

// Users deleted from the lists stay named in the defects of the shared database: the mail
// cannot go, the user is told whom it misses, and the work goes on.
bool ReportMissingUser(const DefectRecord& record, const char* field, qint32 id) {
    Prompt().MessageBox(FormatMessage(msg::MailUserMissing, record.Defect_ID, field, id),
                        mb::Ok | mb::IconWarning);
    return false;
}

QString AttachmentFolderOf(const DefectRecord& record, const MailEnvironment& environment) {
    return environment.attachmentFolder ? environment.attachmentFolder(record.Defect_ID)
                                        : QString();
}

// The files of the attachment folder and its subfolders, in a stable order; links are left
// out, as nothing under the folder may lead outside it.
QStringList FilesIn(const QString& folder) {
    QStringList paths;
    if (folder.isEmpty())
        return paths;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        paths.append(files.next());
    paths.sort();
    return paths;
}

// A folder left without files (all deleted, or only empty folders) has nothing to pack: a ZIP
// tool fails on it, so it counts as no attachments.
bool HoldsAFile(const QString& folder) {
    return !FilesIn(folder).isEmpty();
}

// The tool reads the mail from this file: without it, it would send an empty mail.
bool WriteMailText(const QString& path, const QString& body) {
    CBResult written = WritePrivateFile(path, body.toUtf8());
    if (written.Value())
        return true;
    Prompt().MessageBox(QStringLiteral("The text of the mail cannot be written to \"%1\": %2.\n"
                                       "The mail was not sent.")
                            .arg(path, qt_error_string(written.ErrorCode())),
                        mb::Ok | mb::IconError);
    return false;
}

bool MayRunTool(const MailEnvironment& environment, Tool tool, const QString& commandLine) {
    return environment.mayRunTool && environment.mayRunTool(tool, commandLine);
}

// Every tool line the mail would run is approved before anything runs, so that a refusal
// sends nothing at all rather than a mail without its attachments.
bool ToolsApproved(const MailEnvironment& environment, MailMethod method, bool packsAttachments) {
    const bool byTool = method == MailMethod::ExternalTool;
    if (byTool && !MayRunTool(environment, Tool::Mail, environment.sendmailTool))
        return false;
    // The system mail attaches the files themselves; only the tool takes a ZIP.
    const bool zips =
        packsAttachments && byTool &&
        ToolCommand(environment.sendmailTool).Contains(QStringLiteral("%attachments%"));
    return !zips || MayRunTool(environment, Tool::Zip, environment.compressionTool);
}

// The stakeholder's first address with his name; nobody without one.
MailAddress Mailbox(const StakeholderEntry* stakeholder) {
    if (!stakeholder)
        return {};
    const QStringList addresses = MailAddressSet(stakeholder->email);
    if (addresses.isEmpty())
        return {};
    return {StakeholderDisplayName(*stakeholder), addresses.front()};
}

MailParties Parties(const StakeholderEntry& author, const MailEnvironment& environment) {
    MailParties parties;
    parties.sender = FindStakeholder(environment.lookups, environment.causedBy);
    if (parties.sender != &author && !MailAddressSet(author.email).isEmpty())
        parties.replyTo = &author;
    return parties;
}

} // namespace

bool SendNotification(const DefectRecord& record, const MailEnvironment& environment,
                      const MailRequest& request) {
    const MailMethod method =
        request.method == MailMethod::NotConfigured ? environment.configuredMethod : request.method;
    if (method == MailMethod::NotConfigured || method == MailMethod::NoMail) {
        ShowHint(msg::MailDisabledHere, mb::Ok | mb::IconInformation, answer::Ok, false);
        return true;
    }
    const MailRecipients recipients =
        ResolveMailRecipients(record, environment.lookups, request.recipients);
    if (recipients.addresseeMissing)
        return ReportMissingUser(record, "To", record.ToID);
    // Whoever saved a defect addressed to himself knows what he changed.
    const bool toHimself = request.recipients.isEmpty() && record.ToID == environment.causedBy;
    if (MailAddressSet(recipients.addresses).isEmpty() ||
        (toHimself && !environment.mailOwnChanges))
        return true;
    const StakeholderEntry* author = FindStakeholder(environment.lookups, record.FromID);
    if (!author)
        return ReportMissingUser(record, "From", record.FromID);
    const MailParties parties = Parties(*author, environment);
    MailRequest resolved = request;
    resolved.includeAttachments =
        request.includeAttachments && HoldsAFile(AttachmentFolderOf(record, environment));
    if (!ToolsApproved(environment, method, resolved.includeAttachments))
        return false;
    if (method == MailMethod::SystemMail)
        return SendBySystemMail(record, environment, resolved, recipients.addresses, parties);
    if (method == MailMethod::ExternalTool)
        return SendByTool(record, environment, resolved, recipients.addresses, parties);
    return true;
}

bool SendBySystemMail(const DefectRecord& record, const MailEnvironment& environment,
                      const MailRequest& request, const QString& recipients,
                      const MailParties& parties) {
    MailMessage message;
    message.subject = ComposeMailSubject(record, environment.lookups);
    message.body =
        NormalizeLineEnds(ComposeMailBody(request.comment, environment.mailTemplate, record,
                                          environment.lookups, environment.homepage),
                          QStringLiteral("\n"));
    message.from = Mailbox(parties.sender);
    message.replyTo = Mailbox(parties.replyTo);
    for (const MailRecipient& recipient : SplitMailRecipients(recipients, RecipientClass::To))
        message.to.push_back({QString(), recipient.name});
    if (request.includeAttachments)
        message.attachments = FilesIn(AttachmentFolderOf(record, environment));

    const TransportResult result = environment.transport.Send(message);
    switch (result.status) {
    case TransportResult::Status::Sent:
        return true;
    case TransportResult::Status::Unavailable:
        Prompt().MessageBox(QStringLiteral("Unable to load mail system support."),
                            mb::Ok | mb::IconError);
        return false;
    case TransportResult::Status::Failed:
        Prompt().MessageBox(QStringLiteral("Send Mail failed to send message.") +
                                QString::asprintf("\nerror code %d", result.code),
                            mb::Ok | mb::IconError);
        return false;
    }
    return false;
}

bool SendByTool(const DefectRecord& record, const MailEnvironment& environment,
                const MailRequest& request, const QString& recipients, const MailParties& parties) {
    if (environment.sendmailTool.isEmpty()) {
        environment.reportNoMailTool();
        return false;
    }
    const QString textFile = TempFileBase(record.Defect_ID) + QStringLiteral(".txt");

    ToolCommand command(environment.sendmailTool);
    QString attachment;
    if (command.Contains(QStringLiteral("%attachments%"))) {
        if (request.includeAttachments)
            attachment = ZipAttachments(record, environment);
        if (attachment.isEmpty()) {
            attachment = TempFileBase(record.Defect_ID) + QStringLiteral("-empty.txt");
            // A placeholder that cannot be written leaves the tool to report the missing file.
            WritePrivateFile(attachment, "no attachments");
        }
    }
    const QString subject = ComposeMailSubject(record, environment.lookups);
    command.Replace(QStringLiteral("%to%"), JoinToolRecipients(recipients));
    command.Replace(QStringLiteral("%from%"), Mailbox(parties.sender).address);
    command.Replace(QStringLiteral("%textfile%"), textFile);
    command.Replace(QStringLiteral("%attachments%"), attachment);
    command.Replace(QStringLiteral("%subject%"), subject);

    // The tool reads a text file with "\r\n" line ends; the body is converted once.
    const QString body =
        NormalizeLineEnds(ComposeMailBody(request.comment, environment.mailTemplate, record,
                                          environment.lookups, environment.homepage),
                          QStringLiteral("\r\n"));
    if (!WriteMailText(textFile, body))
        return false;

    const int result =
        RunToolCommand(command, environment.processes, environment.sliceMilliseconds);
    if (result != 0) {
        ShowToolFailed("Mail", result);
        return false;
    }
    QFile::remove(textFile);
    if (!attachment.isEmpty())
        QFile::remove(attachment);
    return true;
}

QString ZipAttachments(const DefectRecord& record, const MailEnvironment& environment) {
    const ContextGuard context("ZIPping attachments");
    if (environment.compressionTool.isEmpty()) {
        ShowHint(msg::NoZipToolNoAttachments, mb::Ok | mb::IconInformation, answer::Ok, false);
        return QString();
    }
    const QString zipFile = TempFileBase(record.Defect_ID) + QStringLiteral(".zip");
    // A ZIP tool adds to an archive that exists: one kept from an earlier failed mail must not
    // lend its files to this one.
    QFile::remove(zipFile);
    ToolCommand command(environment.compressionTool);
    command.Replace(QStringLiteral("%attachmentdir%"), AttachmentFolderOf(record, environment));
    command.Replace(QStringLiteral("%zipfile%"), zipFile);
    const int result =
        RunToolCommand(command, environment.processes, environment.sliceMilliseconds);
    if (result != 0) {
        ShowToolFailed("ZIP", result);
        return QString();
    }
    return zipFile;
}

void CheckMailConfiguration(MailMethod configuredMethod, const std::function<void()>& openOptions) {
    if (configuredMethod != MailMethod::NotConfigured)
        return;
    if (ShowHint(msg::ConfigureMailNow, mb::YesNo | mb::IconQuestion, answer::No, false) ==
        answer::Yes) {
        if (openOptions)
            openOptions();
        return;
    }
    ShowHint(msg::MailNotConfiguredNote, mb::Ok | mb::IconInformation, answer::Ok, false);
}

} // namespace quil
