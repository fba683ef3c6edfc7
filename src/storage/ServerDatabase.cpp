/*
 * Creates and fills an empty server database, either from a new file database or from an existing
 * file of the current version. Both paths go through PrepareEmptyServer, which takes the server's
 * maintenance lock, opens the connection and checks that the database is empty. They then hand a
 * file session and that open connection to TransferFileToServer. The lock and the connection are
 * declared in the caller, so they stay held until the transfer returns. Each later step runs only
 * while the result so far is a success, so the record of the first failure is the one reported or
 * returned.
 */
#include "ServerDatabase.h"

#include "DbErrors.h"
#include "DbFiles.h"
#include "MaintenanceFiles.h"
#include "MaintenanceLock.h"
#include "SchemaSetup.h"
#include "ServerMaintenanceLock.h"
#include "base/ContextTrace.h"
#include "base/FailureReport.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/UserPrompt.h"

#include <QTemporaryDir>

namespace quil {
namespace {

const QString kNotEmpty = QStringLiteral(
    "The database on the server already holds tables. Quillon creates its tables only in an "
    "empty database.");

// Takes the server's maintenance lock and checks that the database is empty; the error
// record says why not.
HRESULT PrepareEmptyServer(const QString& address, ServerMaintenanceLock& lock,
                           db::ServerConnection& server) {
    // A refusal that left no lock message keeps the lock's own error record behind a plain
    // hr::Fail. A refusal with a message shows the locked text, which names who is connected.
    if (!lock.Lock(address))
        return lock.LockMessage().isEmpty()
                   ? hr::Fail
                   : db::FailWithText(hr::Fail,
                                      FormatMessage(msg::DatabaseLocked, lock.LockMessage()));
    HRESULT result = server.Open(address, db::ServerConnection::Presence::None);
    bool empty = false;
    if (Succeeded(result))
        result = IsEmptyServerDatabase(server, empty);
    // Emptiness is only asked after a successful open, and a database that holds tables becomes a
    // failure carrying kNotEmpty.
    if (Succeeded(result) && !empty)
        result = db::FailWithText(hr::Fail, kNotEmpty);
    return result;
}

} // namespace

bool CreateServerDatabase(const QString& address, const WorkflowChooser& chooseWorkflow) {
    ContextGuard context("create new server database");
    ServerMaintenanceLock lock;
    db::ServerConnection server;
    HRESULT result = PrepareEmptyServer(address, lock, server);
    // The folder is checked only after the server step, so a lock or emptiness failure keeps its
    // own record. The folder and its file are removed when `folder` goes out of scope at return,
    // after the transfer has read them.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("new.quil"));
    if (Succeeded(result) && !folder.isValid())
        result = db::FailWithText(hr::Fail, QStringLiteral("no temporary folder for the new "
                                                           "database's default rows"));
    if (Succeeded(result))
        result = db::CreateDatabaseFile(file);
    if (Succeeded(result) && InitializeDatabase(file, chooseWorkflow)) {
        // A second session opens the file just made, so its default rows are the source of the
        // copy. It is closed at the end of this block.
        db::Session rows;
        result = rows.Open(file);
        if (Succeeded(result))
            result = TransferFileToServer(rows, server);
    }
    // Failures are reported to the user here and turned into false rather than passed on.
    if (Failed(result)) {
        ReportDbFailure(result, QStringLiteral("failed to create database"));
        return false;
    }
    return true;
}

HRESULT MigrateFileToServer(const QString& path, const QString& address,
                            std::vector<TableRows>& copied) {
    ContextGuard context("migrating a database file to a server");
    // Clearing first means an early refusal leaves `copied` empty rather than holding an earlier
    // run's tables.
    copied.clear();
    MaintenanceLock fileLock(path, QStringLiteral("copying the database to a server"), true);
    if (!fileLock.IsHeld())
        return db::FailWithText(hr::Fail,
                                fileLock.LockMessage().isEmpty()
                                    ? QStringLiteral("The database file cannot be "
                                                     "locked for maintenance.")
                                    : FormatMessage(msg::DatabaseLocked, fileLock.LockMessage()));
    db::Session file;
    HRESULT result = file.Open(MaintenanceFilePath(path));
    int version = 0;
    // Any class other than Current refuses the copy, and the message shows the version the
    // classification found.
    if (Succeeded(result) && ClassifyDatabaseVersion(file, version) != VersionClass::Current)
        result = db::FailWithText(
            hr::Fail, QStringLiteral("Only a database of the current version %1 can be copied "
                                     "to a server; this one has version %2. Convert it first.")
                          .arg(EXPECTED_DB_VERSION)
                          .arg(version));
    ServerMaintenanceLock serverLock;
    db::ServerConnection server;
    if (Succeeded(result))
        result = PrepareEmptyServer(address, serverLock, server);
    if (Succeeded(result))
        result = TransferFileToServer(file, server, &copied);
    // The file is closed and its lock released explicitly on every path past the lock check. This
    // gives the file back before the server connection and its lock are destroyed at return.
    file.Close();
    fileLock.Unlock();
    return result;
}

} // namespace quil
