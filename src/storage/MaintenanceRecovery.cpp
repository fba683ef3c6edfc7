#include "MaintenanceRecovery.h"

#include "DiskSync.h"
#include "MaintenanceFiles.h"
#include "PresenceLock.h"
#include "Trash.h"
#include "base/ContextTrace.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <sqlite3.h>
#include <vector>

namespace quil {
namespace {

constexpr int kBusyTimeoutMs = 2000;

// The unfinished file at the database's name (no suffix) and what the engine keeps beside it.
// A journal left beside the restored file would be played back into it, so it goes too.
const char* const kLeftoverSuffixes[] = {"-journal", "-wal", "-shm", ""};

// The first value of a one-row statement; empty with the engine's message on failure.
bool QueryText(sqlite3* handle, const char* sql, QString& value) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement);
    const bool ok = rc == SQLITE_ROW;
    value = ok ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)))
               : QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_finalize(statement);
    return ok;
}

// Why the file is no usable database, or nothing when it is one. Opened for writing, so that
// the file's own journal is rolled back first.
QString DatabaseProblem(const QString& path) {
    const QFileInfo file(path);
    if (!file.exists())
        return QStringLiteral("it does not exist");
    if (!file.isFile())
        return QStringLiteral("it is not a file");
    sqlite3* handle = nullptr;
    QString problem;
    if (sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        problem = QString::fromUtf8(sqlite3_errmsg(handle));
    } else {
        sqlite3_busy_timeout(handle, kBusyTimeoutMs);
        QString verdict;
        if (!QueryText(handle, "PRAGMA integrity_check", verdict))
            problem = verdict;
        else if (verdict != QLatin1String("ok"))
            problem = QStringLiteral("the integrity check says: ") + verdict;
        else if (!QueryText(handle, "SELECT count(*) FROM sqlite_master", verdict))
            problem = verdict;
        else if (verdict == QLatin1String("0"))
            problem = QStringLiteral("it holds no tables");
    }
    sqlite3_close(handle);
    return problem;
}

QString Quoted(const QString& path) {
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
}

QString BackupAdvice(const QString& databasePath) {
    return QStringLiteral("Restore the database from its newest sound numbered backup (%1 is the "
                          "newest, then %2 and so on), then delete %3.")
        .arg(Quoted(databasePath + QStringLiteral(".1")),
             Quoted(databasePath + QStringLiteral(".2")), Quoted(RescueFilePath(databasePath)));
}

RecoveryResult Refused(const QString& text) {
    return {RecoveryOutcome::Refused, text};
}

// A leftover that was moved out of the way: where it is now, where it was, and whether the
// trash holds it.
struct MovedItem {
    QString now;
    QString was;
    bool inTrash = false;
};
using MovedItems = std::vector<MovedItem>;

void PutBack(const MovedItems& items) {
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        if (item->inTrash)
            PutBackFromTrash(item->now, item->was);
        else
            QDir().rename(item->now, item->was);
    }
}

// Where a leftover waits beside the database when no trash takes it (a share without a trash
// of its own): F + "#" + N + ".unfinished", with the companion's suffix.
QString AsidePath(const QString& databasePath, const char* suffix) {
    const QFileInfo database(databasePath);
    return database.path() + QStringLiteral("/#") + database.fileName() +
           QStringLiteral(".unfinished") + QLatin1String(suffix);
}

// Moves the unfinished file at the database's name and its companions out of the way, into
// the trash or else beside the database; on a failure everything moved so far comes back.
bool SetLeftoversAside(const QString& databasePath, MovedItems& moved) {
    for (const char* suffix : kLeftoverSuffixes) {
        MovedItem item;
        item.was = databasePath + QLatin1String(suffix);
        if (!QFileInfo::exists(item.was))
            continue;
        item.inTrash = MoveToTrash(item.was, &item.now);
        if (!item.inTrash) {
            item.now = AsidePath(databasePath, suffix);
            if (!QDir().rename(item.was, item.now)) {
                PutBack(moved);
                moved.clear();
                return false;
            }
        }
        moved.push_back(item);
    }
    return true;
}

// The new file a maintenance was writing under a name of its own, with its journal: into the
// trash, or else left where it is, since it holds nothing the database needs. Returns where
// the trash keeps them.
QStringList TrashUnfinishedNewFiles(const QString& databasePath) {
    const QDir folder = QFileInfo(databasePath).dir();
    QStringList trashed;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        QString where;
        if (IsStagingFileOf(databasePath, name) && MoveToTrash(folder.filePath(name), &where))
            trashed << Quoted(where);
    }
    return trashed;
}

RecoveryResult MoveDatabaseBack(const QString& databasePath, const QString& lockedBy) {
    const QString locked = MaintenanceFilePath(databasePath);
    const QString problem = DatabaseProblem(locked);
    if (!problem.isEmpty())
        return Refused(QStringLiteral("The maintenance file %1 is damaged (%2). Nothing was "
                                      "changed.\n")
                           .arg(Quoted(locked), problem) +
                       BackupAdvice(databasePath));
    MovedItems moved;
    if (!SetLeftoversAside(databasePath, moved))
        return Refused(QStringLiteral("The unfinished file the maintenance left at %1 could "
                                      "neither be moved to the trash nor to %2. Nothing was "
                                      "changed.")
                           .arg(Quoted(databasePath), Quoted(AsidePath(databasePath, ""))));
    if (!QDir().rename(locked, databasePath)) {
        PutBack(moved);
        return Refused(QStringLiteral("The maintenance file %1 could not be renamed to %2. "
                                      "Nothing was changed.")
                           .arg(Quoted(locked), Quoted(databasePath)));
    }
    // The database is under its own name on the disk before the rescue file goes.
    SyncFolderOf(databasePath);
    QString text = QStringLiteral("The database %1 is available again: its interrupted "
                                  "maintenance has been undone.\nIt had been locked as follows: "
                                  "%2")
                       .arg(Quoted(databasePath), lockedBy);
    QStringList trashed = TrashUnfinishedNewFiles(databasePath);
    QStringList aside;
    for (const MovedItem& item : moved)
        (item.inTrash ? trashed : aside) << Quoted(item.now);
    if (!trashed.isEmpty())
        text += QStringLiteral("\nWhat the maintenance had left unfinished is in the trash: ") +
                trashed.join(QStringLiteral(", "));
    if (!aside.isEmpty())
        text += QStringLiteral("\nWhat the maintenance had left unfinished could not go to the "
                               "trash and was kept as: ") +
                aside.join(QStringLiteral(", "));
    return {RecoveryOutcome::Restored, text};
}

RecoveryResult KeepDatabaseInPlace(const QString& databasePath, const QString& lockedBy) {
    const QString problem = DatabaseProblem(databasePath);
    if (!problem.isEmpty())
        return Refused(
            QStringLiteral("The maintenance file %1 is missing, and %2 is no usable "
                           "database (%3). Nothing was changed.\n")
                .arg(Quoted(MaintenanceFilePath(databasePath)), Quoted(databasePath), problem) +
            BackupAdvice(databasePath));
    return {RecoveryOutcome::Restored,
            QStringLiteral("The database %1 is available again: its interrupted maintenance had "
                           "left the database file in place, and the lock has been removed.\nIt "
                           "had been locked as follows: %2")
                .arg(Quoted(databasePath), lockedBy)};
}

RecoveryResult NothingToDo(const QString& databasePath) {
    return {RecoveryOutcome::NothingToDo,
            QStringLiteral("The database %1 is not locked for maintenance: there is nothing to "
                           "restore.")
                .arg(Quoted(databasePath))};
}

} // namespace

std::optional<InterruptedMaintenance> FindInterruptedMaintenance(const QString& databasePath) {
    QString lockedBy;
    if (!ReadRescueFirstLine(databasePath, lockedBy))
        return std::nullopt;
    PresenceLock probe;
    if (!probe.Acquire(databasePath, PresenceLock::Mode::Exclusive))
        return std::nullopt;
    return InterruptedMaintenance{lockedBy, QFileInfo(RescueFilePath(databasePath)).lastModified()};
}

RecoveryResult RecoverInterruptedMaintenance(const QString& databasePath) {
    ContextGuard context("restoring a database after an interrupted maintenance");
    QString lockedBy;
    if (!ReadRescueFirstLine(databasePath, lockedBy))
        return NothingToDo(databasePath);
    PresenceLock presence;
    if (!presence.Acquire(databasePath, PresenceLock::Mode::Exclusive))
        return Refused(QStringLiteral("The database %1 is still locked by a maintenance that is "
                                      "running, or it is in use. Nothing was changed.\nIt was "
                                      "locked as follows: %2")
                           .arg(Quoted(databasePath), lockedBy));
    // The maintenance may have ended between the first look and the lock.
    if (!ReadRescueFirstLine(databasePath, lockedBy))
        return NothingToDo(databasePath);

    RecoveryResult result = QFileInfo::exists(MaintenanceFilePath(databasePath))
                                ? MoveDatabaseBack(databasePath, lockedBy)
                                : KeepDatabaseInPlace(databasePath, lockedBy);
    if (result.outcome != RecoveryOutcome::Restored)
        return result;
    if (!DeleteRescueFile(databasePath))
        return Refused(QStringLiteral("The database %1 is back in place, but the rescue file %2 "
                                      "could not be deleted: delete it by hand.")
                           .arg(Quoted(databasePath), Quoted(RescueFilePath(databasePath))));
    SyncFolderOf(databasePath);
    return result;
}

} // namespace quil
