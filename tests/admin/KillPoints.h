#pragma once

#include "storage/MaintenanceFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <csignal>
#include <sqlite3.h>

namespace quil::test {

// Points of a compaction at which its process is killed (SIGKILL), the stand-in for a power
// cut. They are recognised by what the engine is asked to open, so the compaction itself runs
// unchanged; call ArmKillPoint in the child process only.
enum class KillPoint {
    BeforeTheMove,          // the lock is taken, the database still at its own name
    DuringTheCompaction,    // the new file at the database's name is being written
    BeforeTheOldFileIsGone, // the new file is complete, the old one still beside it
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

// Well into the new file (the tests' database compacts to some 480 KB).
constexpr qint64 kHalfWritten = 200 * 1024;

inline int KillOnceTheNewFileIsHalfWritten(void*) {
    if (QFileInfo(Database()).size() > kHalfWritten)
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
            sqlite3_exec(handle, "PRAGMA cache_size=2", nullptr, nullptr, nullptr);
            sqlite3_progress_handler(handle, 20, &KillOnceTheNewFileIsHalfWritten, nullptr);
        }
        break;
    case KillPoint::BeforeTheOldFileIsGone: // the integrity check of the new file
        if (file == database && movedAside)
            ::raise(SIGKILL);
        break;
    }
    return SQLITE_OK;
}

} // namespace kill_detail

inline void ArmKillPoint(const QString& databasePath, KillPoint point) {
    kill_detail::Database() = databasePath;
    kill_detail::Point() = point;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&kill_detail::OnOpen));
}

} // namespace quil::test
