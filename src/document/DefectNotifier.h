#pragma once

#include "workstation/MailMethod.h"

#include <QString>

namespace quil {

struct DefectRecord;

// A mail sent by hand for one defect: to whom, the comment put before the defect's text,
// whether its attachments go along, and how it is sent.
struct ManualMail {
    QString recipients;
    QString comment;
    bool includeAttachments = false;
    MailMethod method = MailMethod::SystemMail; // or MailMethod::ExternalTool
};

// Sends the notification mails; the mail subsystem implements it.
class DefectNotifier {
public:
    virtual ~DefectNotifier() = default;
    // After a save, to the people the defect concerns.
    virtual void SendNotification(const DefectRecord& record, bool includeAttachments) = 0;
    // By hand from the send dialog; false when the mail was not sent (the user was told).
    virtual bool SendManualMail(const DefectRecord& record, const ManualMail& mail) = 0;
};

} // namespace quil
