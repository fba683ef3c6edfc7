#pragma once

#include "ServerConnection.h"

#include <QString>

namespace quil {

// Keeps every workstation away from a server database while maintenance works on it: the
// exclusive advisory lock, which the server grants only while no session holds the shared
// one, so it fails exactly while somebody is connected. No file is involved: the server's
// transactions keep the database whole if the maintenance dies.
class ServerMaintenanceLock {
public:
    ServerMaintenanceLock() = default;
    ~ServerMaintenanceLock() { Unlock(); }
    ServerMaintenanceLock(const ServerMaintenanceLock&) = delete;
    ServerMaintenanceLock& operator=(const ServerMaintenanceLock&) = delete;

    // False when the server cannot be reached (the error record says why) or somebody is
    // connected (the lock message names the workstations).
    bool Lock(const QString& address);
    void Unlock();
    bool IsHeld() const { return held_; }
    const QString& LockMessage() const { return lockMessage_; }

private:
    void NameConnectedWorkstations();

    db::ServerConnection session_;
    QString address_;
    QString lockMessage_;
    bool held_ = false;
};

} // namespace quil
