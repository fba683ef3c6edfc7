#pragma once

#include "PresenceLock.h"

#include <QFile>
#include <QString>
#include <memory>

namespace quil {

// Keeps every workstation away from a database file while maintenance replaces it: a rescue
// file with instructions beside the database (only one workstation can create it), the
// exclusive presence lock (refused while anybody is connected), and the database file moved
// to its maintenance name. Destroying a held lock unlocks it.
class MaintenanceLock {
public:
    MaintenanceLock() = default;
    MaintenanceLock(const QString& path, const QString& reason, bool databaseMustExist);
    ~MaintenanceLock();
    MaintenanceLock(const MaintenanceLock&) = delete;
    MaintenanceLock& operator=(const MaintenanceLock&) = delete;

    bool Lock(const QString& path, const QString& reason, bool databaseMustExist);
    // Moves the file back (fails normally when a new file took its place) and removes the
    // rescue file; true when both happened.
    bool Unlock();
    bool IsHeld() const { return rescueFile_ != nullptr; }

    const QString& LockMessage() const { return lockMessage_; }
    const QString& DatabasePath() const { return databasePath_; }

private:
    bool LockHeld(const QString& reason, bool databaseMustExist);

    QString lockMessage_;
    std::unique_ptr<QFile> rescueFile_;
    PresenceLock presence_;
    QString databasePath_;
};

} // namespace quil
