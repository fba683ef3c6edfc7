#pragma once

#include "Workflow.h"

#include <QString>

namespace quil {

class DataConnection;
class MaintenanceLock;

// Keeps count numbered copies of the source beside the database: P.1 is the newest, P.count
// the oldest. count 0 keeps none.
bool RotateBackups(const QString& source, const QString& databasePath, int count);

// Compacts the source into the destination; an engine failure throws CHResult and leaves no
// destination file behind.
bool CompactFile(const QString& source, const QString& destination);

// Compacts the database under the maintenance lock, after rotating the backups, and records
// the new size and date.
bool CompactAndRepair(DataConnection& connection);

// Creates a new database at the connection's path; a file already there and its attachments
// go to the trash first.
bool CreateNewDatabase(DataConnection& connection, const WorkflowChooser& chooseWorkflow);

// Moves the locked database (under its maintenance name) and its attachment root to the trash.
bool RemoveOldDatabase(DataConnection& connection, const MaintenanceLock& lock);

// Moves a file or folder to the desktop's trash; true when nothing is left at the path.
bool DeleteToRecycleBin(const QString& path);

} // namespace quil
