/*
 * Sends a defect's mail, either the notification after a save or a mail the user composes, through
 * a transport built anew for each send. Both entry points fill a MailRequest and go through Send,
 * which gathers the shared system settings, the workstation's mail settings, the logged-in user's
 * id and callbacks for tool approval, attachment folders and a missing mail tool into one
 * MailEnvironment for SendNotification. lastSent_ keeps the result of the latest send.
 */
#include "MailNotifier.h"

#include "DocumentFrame.h"
#include "LoggedInUser.h"
#include "attachments/AttachmentFolder.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/UserPrompt.h"
#include "storage/SystemSettings.h"
#include "workflow_mail/MailDelivery.h"
#include "workflow_mail/MailTransport.h"
#include "workflow_mail/ProcessRunner.h"
#include "workstation/LocalSettings.h"

namespace quil {

MailNotifier::MailNotifier(const MailSources& sources, LocalSettings& settings,
                           ProcessRunner* runner, TransportFactory transport,
                           std::function<void()> persistApprovals)
    : sources_(sources), settings_(settings),
      approval_(
          settings, [&path = sources.databasePath] { return path; }, std::move(persistApprovals)),
      ownRunner_(runner ? nullptr : std::make_unique<QtProcessRunner>()),
      runner_(runner ? *runner : *ownRunner_), transport_(std::move(transport)),
      sliceMilliseconds_(kToolWaitSlice) {}

MailNotifier::~MailNotifier() = default;

void MailNotifier::SendNotification(const DefectRecord& record, bool includeAttachments) {
    MailRequest request;
    request.includeAttachments = includeAttachments;
    // A failed mail has been reported to the user; the defect stays saved all the same.
    lastSent_ = Send(record, request);
}

bool MailNotifier::SendManualMail(const DefectRecord& record, const ManualMail& mail) {
    MailRequest request;
    request.includeAttachments = mail.includeAttachments;
    request.recipients = mail.recipients;
    request.comment = mail.comment;
    request.method = mail.method;
    lastSent_ = Send(record, request);
    return lastSent_;
}

bool MailNotifier::Send(const DefectRecord& record, const MailRequest& request) {
    const std::unique_ptr<MailTransport> transport =
        transport_ ? transport_(runner_)
                   : std::make_unique<SendmailTransport>(settings_.sendmailProgram, runner_,
                                                         sliceMilliseconds_);
    const SystemSettings& shared = sources_.shared;
    // Copied so that the attachment-folder callback holds its own path.
    const QString databasePath = sources_.databasePath;
    const MailEnvironment environment{sources_.lookups,
                                      settings_.mail.method,
                                      shared.email_template,
                                      shared.sendmailTool,
                                      shared.compressionTool,
                                      [this](Tool tool, const QString& commandLine) {
                                          // A tool's command line runs only when the approval
                                          // allows it.
                                          return approval_.MayRun(tool, commandLine);
                                      },
                                      [databasePath](qint32 defectId) {
                                          return DefectAttachmentFolder(databasePath, defectId,
                                                                        false);
                                      },
                                      runner_,
                                      *transport,
                                      sliceMilliseconds_,
                                      settings_.homepage,
                                      sources_.user.Id(),
                                      settings_.mailOwnChanges,
                                      [this] { ReportNoMailTool(); }};
    return quil::SendNotification(record, environment, request);
}

void MailNotifier::ReportNoMailTool() {
    // The warning box appears once per notifier; each later report of a missing tool only sets the
    // status text.
    if (noMailToolSaid_) {
        sources_.frame.SetStatusText(MessageText(msg::NoMailToolStatus));
        return;
    }
    noMailToolSaid_ = true;
    ShowMessage(msg::NoMailToolSetUp, mb::Ok | mb::IconWarning);
}

} // namespace quil
