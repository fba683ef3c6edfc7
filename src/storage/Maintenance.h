#pragma once

#include "Workflow.h"

#include <QString>

namespace quil {

class DataConnection;
class MaintenanceLock;

// Keeps count numbered copies of the source beside the database: P.1 is the newest, P.count
// the oldest. count 0 keeps none. The new copy and the folder's names are on the disk when it
// returns true; otherwise whyNot tells why the newest copy could not be written.
bool RotateBackups(const QString& source, const QString& databasePath, int count,
                   QString* whyNot = nullptr);

// Compacts the source into the destination; an engine failure throws CHResult and leaves no
// destination file behind.
bool CompactFile(const QString& source, const QString& destination);

// Compacts the database under the maintenance lock, after rotating the backups, and records
// the new size and date.
bool CompactAndRepair(DataConnection& connection);

// Where the old database and its attachment root went in the trash; empty for what was not
// there.
struct TrashedFiles {
    QString database;
    QString attachmentRoot;
};

// Creates a new database at the connection's path; a file already there and its attachments
// go to the trash first, and trashed tells where.
bool CreateNewDatabase(DataConnection& connection, const WorkflowChooser& chooseWorkflow,
                       TrashedFiles* trashed = nullptr);

// Moves the locked database (under its maintenance name) and its attachment root to the trash.
// When the attachments cannot go, the database comes back under its maintenance name.
bool RemoveOldDatabase(DataConnection& connection, const MaintenanceLock& lock,
                       TrashedFiles* trashed = nullptr);

// Moves a file or folder into a trash its user can find; true when nothing is left at the
// path. trashedPath receives where it went.
bool DeleteToRecycleBin(const QString& path, QString* trashedPath = nullptr);

} // namespace quil
