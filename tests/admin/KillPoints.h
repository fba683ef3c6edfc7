#pragma once

#include "storage/DiskSync.h"
#include "storage/MaintenanceFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <csignal>
#include <sqlite3.h>

namespace quil::test {

// Points of a compaction at which its process is killed (SIGKILL), the stand-in for a power
// cut. They are recognised by what the engine is asked to open and by the syncs of the disk,
// so the compaction itself runs unchanged; call ArmKillPoint in the child process only.
enum class KillPoint {
    BeforeTheMove,          // the lock is taken, the database still at its own name
    DuringTheCompaction,    // the new file is being written under a fresh name beside it
    BeforeTheOldFileIsGone, // the new file has the database's name, the old one still beside it
};

namespace kill_detail {

inline QString& Database() {
    static QString path;
    return path;
}

inline KillPoint& Point() {
    static KillPoint point = KillPoint::BeforeTheMove;
    return point;
}

// The new file the compaction writes: the one file beside the database whose name begins so.
inline QString& NewFile() {
    static QString path;
    return path;
}

inline QString FindNewFile() {
    const QFileInfo database(Database());
    const QStringList found = database.dir().entryList(
        {QLatin1Char('#') + database.fileName() + QStringLiteral(".new-*")}, QDir::Files);
    return found.size() == 1 ? database.dir().filePath(found.front()) : QString();
}

// Well into the new file (the tests' database compacts to some 480 KB).
constexpr qint64 kHalfWritten = 200 * 1024;

inline int KillOnceTheNewFileIsHalfWritten(void*) {
    if (QFileInfo(NewFile()).size() > kHalfWritten)
        ::raise(SIGKILL);
    return 0;
}

// Runs for every connection the engine opens in this process.
inline int OnOpen(sqlite3* handle, const char**, const sqlite3_api_routines*) {
    const QString file = QString::fromUtf8(sqlite3_db_filename(handle, "main"));
    const QString& database = Database();
    const bool locked = QFile::exists(RescueFilePath(database));
    const bool movedAside = QFile::exists(MaintenanceFilePath(database));
    switch (Point()) {
    case KillPoint::BeforeTheMove: // the lock's last look at the file before the rename
        if (file == database && locked && !movedAside)
            ::raise(SIGKILL);
        break;
    case KillPoint::DuringTheCompaction: // the compaction reads the moved file
        // A small cache makes the compaction write its new file as it goes, with a journal,
        // instead of all at its end.
        if (file == MaintenanceFilePath(database)) {
            NewFile() = FindNewFile();
            sqlite3_exec(handle, "PRAGMA cache_size=2", nullptr, nullptr, nullptr);
            sqlite3_progress_handler(handle, 20, &KillOnceTheNewFileIsHalfWritten, nullptr);
        }
        break;
    case KillPoint::BeforeTheOldFileIsGone:
        break;
    }
    return SQLITE_OK;
}

// Runs after every sync of the disk: the new file's name is on the disk.
inline void OnSync(SyncTarget target, const QString&) {
    const QString& database = Database();
    if (Point() == KillPoint::BeforeTheOldFileIsGone && target == SyncTarget::Folder &&
        QFile::exists(database) && QFile::exists(MaintenanceFilePath(database)))
        ::raise(SIGKILL);
}

} // namespace kill_detail

inline void ArmKillPoint(const QString& databasePath, KillPoint point) {
    kill_detail::Database() = databasePath;
    kill_detail::Point() = point;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&kill_detail::OnOpen));
    SetSyncObserver(&kill_detail::OnSync);
}

} // namespace quil::test
