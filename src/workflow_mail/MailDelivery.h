#pragma once

#include "ToolCommand.h"
#include "workstation/LocalSettings.h"
#include "workstation/MailMethod.h"

#include <QString>
#include <functional>

namespace quil {

class MailTransport;
class ProcessRunner;
struct DefectRecord;
struct LookupLists;
struct StakeholderEntry;

// What sending needs besides the defect: the lists that name its ids, the shared template and
// tool command lines, where its attachments are, and the means of delivery.
struct MailEnvironment {
    const LookupLists& lookups;
    MailMethod configuredMethod = MailMethod::NotConfigured;
    QString mailTemplate;
    QString sendmailTool;
    QString compressionTool;
    // Whether this workstation may run the shared tool's line now (approved here, or by the
    // user when asked); without it no tool runs.
    std::function<bool(Tool tool, const QString& commandLine)> mayRunTool;
    // The defect's existing attachment folder, or empty when it has none.
    std::function<QString(qint32 defectId)> attachmentFolder;
    ProcessRunner& processes;
    MailTransport& transport;
    int sliceMilliseconds = kToolWaitSlice;
    // The address the mail's footer quotes.
    QString homepage;
    // The user whose save or send causes the mail (0: nobody known). The mail goes out in his
    // name, never in the author's, and an automatic mail leaves him out of its recipients unless
    // he wants his own changes mailed.
    qint32 causedBy = 0;
    bool mailOwnChanges = false;
    // Tells the user that the tool method has no mail tool to run (at every save that would mail,
    // so the teller decides how loudly).
    std::function<void()> reportNoMailTool;
};

struct MailRequest {
    bool includeAttachments = false;
    QString recipients;                            // empty: the defect's addressee
    QString comment;                               // put before the template's text when not empty
    MailMethod method = MailMethod::NotConfigured; // NotConfigured: the workstation's method
};

// Sends one notification for the defect. True when it was sent or nothing had to be sent;
// false after a failure the user has been told about.
bool SendNotification(const DefectRecord& record, const MailEnvironment& environment,
                      const MailRequest& request);

// Who a mail names besides its recipients: the user who caused it as its sender (none when he
// is unknown: the mail system names the account), and the defect's author, when that is someone
// else with an address, to receive the replies.
struct MailParties {
    const StakeholderEntry* sender = nullptr;
    const StakeholderEntry* replyTo = nullptr;
};

// The two ways of delivery, after SendNotification's checks: the system mail, and the mail
// tool's command line (which has no place for the reply address).
bool SendBySystemMail(const DefectRecord& record, const MailEnvironment& environment,
                      const MailRequest& request, const QString& recipients,
                      const MailParties& parties);
bool SendByTool(const DefectRecord& record, const MailEnvironment& environment,
                const MailRequest& request, const QString& recipients, const MailParties& parties);

// Packs the defect's attachment folder with the ZIP tool; the ZIP file's path, or empty when
// nothing was packed (the user has been told why).
QString ZipAttachments(const DefectRecord& record, const MailEnvironment& environment);

// After a database was opened: reminds the user when this workstation sends no mail yet, and
// opens the options on Yes.
void CheckMailConfiguration(MailMethod configuredMethod, const std::function<void()>& openOptions);

} // namespace quil
