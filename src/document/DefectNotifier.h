#pragma once

namespace quil {

struct DefectRecord;

// Sends the notification mail after a save; the mail subsystem implements it.
class DefectNotifier {
public:
    virtual ~DefectNotifier() = default;
    virtual void SendNotification(const DefectRecord& record, bool includeAttachments) = 0;
};

} // namespace quil
