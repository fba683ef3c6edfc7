/*
 * Carries out file maintenance on a team's database: compaction with rotating backups, and
 * replacing the database with a new one after the old one is trashed. Both close the program's own
 * connection and hand server addresses to the server routines. Otherwise they take the maintenance
 * lock, under which the database is read from its maintenance name, and unlock it once the work is
 * done. Compaction records its date and resulting size in the system settings through a
 * short-lived connection.
 */
#include "Maintenance.h"

#include "AutomationDate.h"
#include "DataConnection.h"
#include "DbErrors.h"
#include "DbFiles.h"
#include "MaintenanceFiles.h"
#include "MaintenanceLock.h"
#include "SchemaSetup.h"
#include "ServerDatabase.h"
#include "ServerMaintenance.h"
#include "StagedFile.h"
#include "SystemSettings.h"
#include "Trash.h"
#include "base/Check.h"
#include "base/ContextTrace.h"
#include "base/DatabaseAddress.h"
#include "base/FailureReport.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/UserPrompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quil {
namespace {

// For "/d/bugs.quil" and 2 this gives "/d/bugs.quil.2".
QString NumberedBackup(const QString& databasePath, int number) {
    return databasePath + QLatin1Char('.') + QString::number(number);
}

void ShowLockedMessage(const MaintenanceLock& lock) {
    Prompt().MessageBox(FormatMessage(msg::DatabaseLocked, lock.LockMessage()), mb::Ok);
}

// Reconnects without retrying and writes the settings only if they load, so a failed load leaves
// the stored date and size unchanged; the connection is closed in every case.
void RecordCompaction(DataConnection& connection) {
    ContextGuard context("saving compression results");
    connection.GetDataConnection(RetryMode::NoRetry);
    if (Succeeded(LoadSystemSettings(connection).Value())) {
        connection.Settings().DateOfLastCompress = AutomationNow();
        connection.Settings().SizeAfterLastCompress = GetDatabaseSize(connection);
        SaveSystemSettings(connection)
            .IgnoreBecause(
                "the file is compacted either way; unrecorded, it is only suggested sooner");
    }
    connection.CloseConnection();
}

} // namespace

bool RotateBackups(const QString& source, const QString& databasePath, int count, QString* whyNot) {
    if (count <= 0)
        return true;
    // With count 3, P.3 is removed, P.2 becomes P.3 and P.1 becomes P.2, then the source is copied
    // to P.1; a missing copy makes its remove or rename fail unnoticed.
    QFile::remove(NumberedBackup(databasePath, count));
    for (int k = count - 1; k >= 1; --k)
        QFile::rename(NumberedBackup(databasePath, k), NumberedBackup(databasePath, k + 1));
    // The copy and its name are on the disk before the original is replaced.
    const QString failure = CopyWithAttributes(source, NumberedBackup(databasePath, 1));
    // An empty failure text means the copy was written; whyNot receives it either way.
    if (whyNot)
        *whyNot = failure;
    return failure.isEmpty();
}

bool CompactFile(const QString& source, const QString& destination) {
    StagedFile compacted(destination);
    HRESULT result =
        compacted.IsOpen()
            ? db::CompactDatabaseInto(source, compacted.StagingPath())
            : db::FailWithText(hr::Fail, QStringLiteral("Cannot make a new file beside %1: %2")
                                             .arg(destination, compacted.ErrorString()));
    // The compacted file allows what the old one allowed, and to whom, before it takes its name.
    const std::optional<FileAttributes> attributes = ReadFileAttributes(source);
    // GiveAttributes and Commit each run only after the step before them worked, and a missing
    // source (no attributes) counts as a failure too.
    if (Succeeded(result) &&
        !(attributes && compacted.GiveAttributes(*attributes) && compacted.Commit()))
        result = db::FailWithText(
            hr::Fail, QStringLiteral("The compacted file cannot take the place of %1: %2")
                          .arg(destination, attributes ? compacted.ErrorString()
                                                       : QStringLiteral("the old file is gone")));
    // Failures reach the caller only through CHResult::Check; whenever Check returns, the function
    // reports true.
    if (Failed(result)) {
        CHResult failed = result;
        failed.Check();
    }
    return true;
}

bool CompactAndRepair(DataConnection& connection) {
    ContextGuard context("compact and repair database file");
    LoadSystemSettings(connection)
        .IgnoreBecause("an unreadable row leaves the default number of backups in force");
    // Our own connection would count as somebody using the file.
    connection.CloseConnection();
    const QString path = connection.DatabaseFileName();
    if (IsServerAddress(path)) {
        // Only the growth rule calls for the full rewrite, which locks every table meanwhile.
        SystemSettings growth = connection.Settings();
        growth.CompressEveryNDays = 0;
        const bool full = CompactionDue(growth, ServerDatabaseSize(path), AutomationNow());
        if (!CompactServerDatabase(path, full))
            return false;
        RecordCompaction(connection);
        return true;
    }

    MaintenanceLock lock(path, QStringLiteral("compacting and repairing database"), true);
    if (!lock.IsHeld()) {
        ShowLockedMessage(lock);
        return false;
    }
    // While the lock is held the database lies under its maintenance name, so backups and
    // compaction read from there and the compacted file is written to the usual path.
    const QString locked = MaintenanceFilePath(path);
    QString whyNoBackup;
    const bool backedUp =
        RotateBackups(locked, path, connection.Settings().BackupsToKeep, &whyNoBackup);
    // The compacted file's name is on the disk before the old file goes.
    const bool compacted = backedUp && CompactFile(locked, path);
    // The maintenance file is removed only after the compacted file stands at the usual path;
    // without a backup no compaction is tried, and the old file stays.
    const bool oldRemoved = compacted && QFile::remove(locked);
    lock.Unlock();
    if (!backedUp)
        Prompt().MessageBox(
            QStringLiteral("The backup \"%1\" could not be written: %2. The "
                           "database was not compacted and is unchanged.")
                .arg(QDir::toNativeSeparators(NumberedBackup(path, 1)), whyNoBackup),
            mb::Ok | mb::IconError);
    // A compaction that worked is recorded even when the old file could not be removed; the return
    // value is then false.
    if (!compacted)
        return false;
    RecordCompaction(connection);
    return oldRemoved;
}

bool CreateNewDatabase(DataConnection& connection, const WorkflowChooser& chooseWorkflow,
                       TrashedFiles* trashed) {
    ContextGuard context("create new database file");
    connection.CloseConnection();
    const QString path = connection.DatabaseFileName();
    // A server database has no file to trash: it is created in place, when empty.
    if (IsServerAddress(path))
        return CreateServerDatabase(path, chooseWorkflow);
    MaintenanceLock lock(path, QStringLiteral("creating new database file"), false);
    if (!lock.IsHeld()) {
        ShowLockedMessage(lock);
        return false;
    }
    // The new database allows what the old one allowed, and to whom.
    const std::optional<FileAttributes> old = ReadFileAttributes(MaintenanceFilePath(path));
    RemoveOldDatabase(connection, lock, trashed);
    const HRESULT created = db::CreateDatabaseFile(path, old ? &*old : nullptr);
    bool result = false;
    // An existing data source gets its own message, and any other failure is logged and shown as
    // an unspecified error; only a successful create goes on to initialize.
    if (created == hr::DataSourceExists) {
        ShowMessage(msg::DataSourceExists, mb::Ok);
    } else if (Succeeded(created)) {
        result = InitializeDatabase(path, chooseWorkflow);
    } else {
        ReportDbFailure(created, QStringLiteral("failed to create database"));
        ShowMessage(msg::UnspecifiedError, mb::Ok);
    }
    lock.Unlock();
    return result;
}

bool RemoveOldDatabase(DataConnection& connection, const MaintenanceLock& lock,
                       TrashedFiles* trashed) {
    ContextGuard context("Removing old database");
    check::precondition(lock.IsHeld(), "database is not locked.");
    const QString path = connection.DatabaseFileName();
    const QString locked = MaintenanceFilePath(path);
    TrashedFiles moved;
    // The database goes first; when it was absent, moved.database stays empty and nothing is put
    // back.
    check::assertion(DeleteToRecycleBin(locked, &moved.database), "Could not delete old database");
    if (!DeleteToRecycleBin(AttachmentRootPath(path), &moved.attachmentRoot)) {
        // The old database stays with its attachments: the unlock puts it back in place.
        if (!moved.database.isEmpty())
            PutBackFromTrash(moved.database, locked);
        check::assertion(false, "Could not delete attachment directory");
    }
    if (trashed)
        *trashed = moved;
    return true;
}

bool DeleteToRecycleBin(const QString& path, QString* trashedPath) {
    if (trashedPath)
        trashedPath->clear();
    // Nothing at the path counts as success, with an empty trashedPath.
    if (!QFileInfo::exists(path))
        return true;
    return MoveToTrash(path, trashedPath);
}

} // namespace quil
