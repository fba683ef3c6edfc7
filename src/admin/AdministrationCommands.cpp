/*
 * Carries out the database administration dialog's commands, once for database files and once for
 * server addresses. File commands get a path from the user through UserPrompt, and server commands
 * check the typed text through ServerAddress; both then build a DataConnection to create or
 * compact the database. Create and open store the chosen path or address in chosenPath_, which the
 * caller reads through ChosenPath after a true result. Creating a file also stores its folder in
 * LocalSettings, and Open starts its file choice from that folder. Repairing a file first looks
 * for a lock left by an interrupted maintenance and offers a restore instead of compacting.
 */
#include "admin/AdministrationCommands.h"
#include "workflow_mail/SelectWorkflow.h"

#include "base/ContextTrace.h"
#include "base/DatabaseAddress.h"
#include "base/UserPrompt.h"
#include "storage/DataConnection.h"
#include "storage/Maintenance.h"
#include "storage/MaintenanceRecovery.h"
#include "workstation/LocalSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace quil {
namespace {

FileChoice DatabaseFileChoice(FileChoice::Mode mode, const QString& initialName) {
    FileChoice choice;
    choice.mode = mode;
    choice.initialName = initialName;
    choice.filter = QStringLiteral("*.quil|*.quil|*.mdb|*.mdb||");
    choice.defaultSuffix = QStringLiteral("quil");
    choice.overwritePrompt = mode == FileChoice::Mode::Save;
    return choice;
}

// Fills in the question with the path in the platform's own separators, the lock holder named by
// the maintenance record, and the rescue file's time in the user's locale short format.
QString RestoreQuestion(const QString& path, const InterruptedMaintenance& found) {
    return QStringLiteral(
               "The database \"%1\" is locked by a maintenance that is no longer running:\n%2\n"
               "(rescue file written %3)\n\n"
               "Restoring checks what the maintenance left behind, puts the database back under "
               "its own name and removes the lock; what the maintenance left unfinished goes to "
               "the trash. Restore only when you are sure that no other computer is still working "
               "on the database: over a network folder, a lock taken on another computer may not "
               "be visible here.\n\n"
               "Restore the database now?")
        .arg(QDir::toNativeSeparators(path), found.lockedBy,
             QLocale().toString(found.rescueWritten, QLocale::ShortFormat));
}

} // namespace

AdministrationCommands::AdministrationCommands(LocalSettings& settings, UserPrompt& prompt)
    : settings_(settings), prompt_(prompt) {}

std::optional<QString> AdministrationCommands::ServerAddress(const QString& typed) {
    const QString address = typed.trimmed();
    if (IsServerAddress(address))
        return address;
    prompt_.MessageBox(
        QStringLiteral("Enter the address of a PostgreSQL database, for example\n"
                       "postgresql://dbserver/quillon?user=anna\n\n"
                       "The password is never part of it: the server takes it from ~/.pgpass or "
                       "asks for it when it connects."),
        mb::Ok | mb::IconInformation);
    return std::nullopt;
}

void AdministrationCommands::RestoreInterrupted(const QString& path) {
    RecoveryResult result;
    {
        // The wait cursor lives only inside this block, so it is gone before the result's message
        // box waits for the user.
        WaitCursor waitCursor;
        result = RecoverInterruptedMaintenance(path);
    }
    // Only a Restored outcome is shown as information; every other outcome shows the recovery's
    // own message with the error icon.
    const unsigned icon =
        result.outcome == RecoveryOutcome::Restored ? mb::IconInformation : mb::IconError;
    prompt_.MessageBox(result.message, mb::Ok | icon);
}

bool AdministrationCommands::CreateNew() {
    const std::optional<QString> path =
        prompt_.ChooseFile(DatabaseFileChoice(FileChoice::Mode::Save, "./default.quil"));
    if (!path)
        return false;
    // The path is kept even when CreateNewDatabase then fails; the caller acts on it only after a
    // true result.
    chosenPath_ = *path;
    // A later "Open" starts beside the new file.
    settings_.lastDatabaseFolder = QFileInfo(*path).absolutePath();
    // The database is created through a connection opened on the chosen path, with SelectWorkflow
    // handed to CreateNewDatabase.
    DataConnection connection(*path);
    return CreateNewDatabase(connection, SelectWorkflow);
}

void AdministrationCommands::Repair() {
    // The guard names this step for the context trace for as long as the repair runs.
    ContextGuard context("compacting database");
    const std::optional<QString> path =
        prompt_.ChooseFile(DatabaseFileChoice(FileChoice::Mode::Open, QString()));
    if (!path)
        return;
    // A lock left by a maintenance that died is only ever lifted on the user's word.
    if (const std::optional<InterruptedMaintenance> found = FindInterruptedMaintenance(*path)) {
        // Whichever answer is given, the return below skips compaction, so a database locked by a
        // dead maintenance is never compacted in this call.
        if (prompt_.MessageBox(RestoreQuestion(*path, *found), mb::YesNo | mb::IconWarning) ==
            answer::Yes)
            RestoreInterrupted(*path);
        return;
    }
    // The wait cursor stays up for the whole compaction, until the function returns.
    WaitCursor waitCursor;
    DataConnection connection(*path);
    CompactAndRepair(connection);
}

bool AdministrationCommands::Open() {
    // In the folder of the database created or opened last; the working folder before any.
    const QString& folder = settings_.lastDatabaseFolder;
    const QString initialName =
        folder.isEmpty() ? QStringLiteral("./*.quil") : folder + QStringLiteral("/*.quil");
    const std::optional<QString> path =
        prompt_.ChooseFile(DatabaseFileChoice(FileChoice::Mode::Open, initialName));
    if (!path)
        return false;
    // Nothing is opened or checked here; the path is only kept for ChosenPath.
    chosenPath_ = *path;
    return true;
}

bool AdministrationCommands::CreateOnServer(const QString& typed) {
    const std::optional<QString> address = ServerAddress(typed);
    if (!address)
        return false;
    // As for a new file, it is what opens next; the folder for choosing files stays as it was.
    chosenPath_ = *address;
    // Unlike CreateNew, this leaves settings_ unchanged, because a server address has no folder.
    DataConnection connection(*address);
    return CreateNewDatabase(connection, SelectWorkflow);
}

void AdministrationCommands::RepairOnServer(const QString& typed) {
    ContextGuard context("compacting database");
    const std::optional<QString> address = ServerAddress(typed);
    if (!address)
        return;
    // No maintenance on a server is ever left half done: there is nothing to restore first.
    WaitCursor waitCursor;
    DataConnection connection(*address);
    CompactAndRepair(connection);
}

bool AdministrationCommands::OpenOnServer(const QString& typed) {
    const std::optional<QString> address = ServerAddress(typed);
    if (!address)
        return false;
    // The address is only kept; no connection is made to test it.
    chosenPath_ = *address;
    return true;
}

} // namespace quil
