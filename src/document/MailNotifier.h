#pragma once

#include "DefectNotifier.h"
#include "DocumentSetup.h"
#include "workflow_mail/ToolApproval.h"

#include <functional>
#include <memory>

namespace quil {

class MailTransport;
class ProcessRunner;
struct MailRequest;

// The mail after a save: the document's lookups, its database's attachment folders and the shared
// template and tools, with this workstation's mail method. The system mail's transport is made
// for each send and released after it.
class MailNotifier : public DefectNotifier {
public:
    using TransportFactory = std::function<std::unique_ptr<MailTransport>(ProcessRunner&)>;

    // Without a runner the tools run as real processes; without a factory the system mail
    // goes to the workstation's sendmail program. The shared tool lines run once the user
    // approved them here; persistApprovals writes such an approval at once.
    MailNotifier(const MailSources& sources, LocalSettings& settings,
                 ProcessRunner* runner = nullptr, TransportFactory transport = {},
                 std::function<void()> persistApprovals = {});
    ~MailNotifier() override;
    MailNotifier(const MailNotifier&) = delete;
    MailNotifier& operator=(const MailNotifier&) = delete;

    void SendNotification(const DefectRecord& record, bool includeAttachments) override;
    bool SendManualMail(const DefectRecord& record, const ManualMail& mail) override;
    // The result of the last send: false after a failure the user was told about.
    bool LastSendSucceeded() const { return lastSent_; }
    // How long a tool may run before the user is asked whether to cancel it.
    void SetWaitSlice(int milliseconds) { sliceMilliseconds_ = milliseconds; }

private:
    bool Send(const DefectRecord& record, const MailRequest& request);
    // A database without a mail tool is said once in a box, where to set one up, and from then
    // on in the status bar: a box at every save teaches nothing more.
    void ReportNoMailTool();

    const MailSources sources_;
    const LocalSettings& settings_;
    ToolApproval approval_;
    std::unique_ptr<ProcessRunner> ownRunner_;
    ProcessRunner& runner_;
    TransportFactory transport_;
    int sliceMilliseconds_;
    bool lastSent_ = true;
    bool noMailToolSaid_ = false;
};

} // namespace quil
