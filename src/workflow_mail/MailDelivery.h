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

// The two ways of delivery, after SendNotification's checks: the system mail, and the mail
// tool's command line. The sender is the defect's author.
bool SendBySystemMail(const DefectRecord& record, const MailEnvironment& environment,
                      const MailRequest& request, const QString& recipients,
                      const StakeholderEntry& sender);
bool SendByTool(const DefectRecord& record, const MailEnvironment& environment,
                const MailRequest& request, const QString& recipients,
                const StakeholderEntry& sender);

// Packs the defect's attachment folder with the ZIP tool; the ZIP file's path, or empty when
// nothing was packed (the user has been told why).
QString ZipAttachments(const DefectRecord& record, const MailEnvironment& environment);

// After a database was opened: reminds the user when this workstation sends no mail yet, and
// opens the options on Yes.
void CheckMailConfiguration(MailMethod configuredMethod, const std::function<void()>& openOptions);

} // namespace quil
