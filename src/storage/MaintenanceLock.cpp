#include "MaintenanceLock.h"

#include "DiskSync.h"
#include "FileAttributes.h"
#include "MaintenanceFiles.h"
#include "base/Check.h"
#include "base/ContextTrace.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/Result.h"
#include "base/SystemInfo.h"

#include <QDateTime>
#include <QLocale>
#include <cerrno>
#include <cstdio>
#include <sqlite3.h>

namespace quil {
namespace {

constexpr int kComputerNameLimit = 15;

// Renames without replacing: the target may hold a file that must not be lost.
bool RenameNoReplace(const QString& from, const QString& to, int& error) {
    if (QFile::exists(to)) {
        error = EEXIST;
        return false;
    }
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        error = errno;
        return false;
    }
    return true;
}

// Lets the engine open the file once, so that a journal left by a crashed writer is rolled
// back while the file still has its own name.
void RecoverJournal(const QString& path) {
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) ==
        SQLITE_OK)
        sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close(handle);
}

} // namespace

MaintenanceLock::MaintenanceLock(const QString& path, const QString& reason,
                                 bool databaseMustExist) {
    Lock(path, reason, databaseMustExist);
}

MaintenanceLock::~MaintenanceLock() {
    if (IsHeld())
        Unlock();
}

bool MaintenanceLock::Lock(const QString& path, const QString& reason, bool databaseMustExist) {
    ContextGuard context("Trying to lock database for maintenance");
    check::precondition(!IsHeld(), "rescueFileHandle!=NULL - cannot call lock in this state");
    databasePath_ = path;
    lockMessage_.clear();
    // The exclusive presence lock is taken before the rescue file exists and given up after it
    // is gone: a rescue file nobody holds that lock for was left by a maintenance that died.
    if (!presence_.Acquire(path, PresenceLock::Mode::Exclusive)) {
        const bool conflict = errno == EAGAIN;
        // Another maintenance names itself in its rescue file; anybody else is connected.
        if (!IsLockedForMaintenance(path, lockMessage_))
            lockMessage_ = conflict ? MessageText(msg::DatabaseInUse) : presence_.FailureText();
        return false;
    }
    auto rescue = std::make_unique<QFile>(RescueFilePath(path));
    if (!rescue->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        presence_.Release();
        if (rescue->exists())
            IsLockedForMaintenance(path, lockMessage_);
        return false;
    }
    // Whoever may read the database may read who locked it, whatever this user's umask.
    if (const std::optional<FileAttributes> attributes = LockFileAttributes(path))
        ApplyFileAttributes(rescue->handle(), *attributes);
    rescueFile_ = std::move(rescue);
    try {
        return LockHeld(reason, databaseMustExist);
    } catch (...) {
        Unlock();
        throw;
    }
}

bool MaintenanceLock::LockHeld(const QString& reason, bool databaseMustExist) {
    const QString user = CurrentUserName();
    const QString computer = ComputerName().left(kComputerNameLimit);
    const QString now = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    const QString text =
        FormatMessage(msg::MaintenanceRescueText, now, user, computer, reason,
                      MaintenanceFilePath(databasePath_), databasePath_, databasePath_);
    const QByteArray bytes = text.toUtf8();
    CBResult written = rescueFile_->write(bytes) == bytes.size() && rescueFile_->flush();
    written.Check();

    if (QFile::exists(databasePath_))
        RecoverJournal(databasePath_);
    int error = 0;
    if (!RenameNoReplace(databasePath_, MaintenanceFilePath(databasePath_), error)) {
        const bool absentAllowed = error == ENOENT && !databaseMustExist;
        check::assertion(absentAllowed, "database lock failed");
    }
    // The rescue file and the maintenance name are on the disk before the work begins.
    SyncFolderOf(databasePath_);
    return true;
}

bool MaintenanceLock::Unlock() {
    if (rescueFile_)
        rescueFile_->close();
    // A session the maintenance opened on the file under its maintenance name left a lock file
    // for that name; nobody else ever opens it.
    QFile::remove(PresenceLock::LockFilePath(MaintenanceFilePath(databasePath_)));
    int error = 0;
    const bool renamedBack =
        RenameNoReplace(MaintenanceFilePath(databasePath_), databasePath_, error);
    const bool deleted = DeleteRescueFile(databasePath_);
    SyncFolderOf(databasePath_);
    rescueFile_.reset();
    presence_.Release();
    return deleted && renamedBack;
}

} // namespace quil
