#pragma once

#include <QString>

namespace quil {

// Names of the files that stand beside a database file P (folder F, name N).
QString RescueFilePath(const QString& databasePath);      // F + "#RESCUE-" + N + ".txt"
QString MaintenanceFilePath(const QString& databasePath); // F + "#" + N + ".mt"
// The name a new file for the path P (folder F, name N) is written under before it takes its
// own: F + "#" + N + ".new-XXXXXX", the X replaced by random letters and digits when made.
QString StagingFileTemplate(const QString& path);
// Whether a file name in the database's folder is one its new file was written under, or that
// file's journal: what a maintenance that died while writing it left behind.
bool IsStagingFileOf(const QString& databasePath, const QString& fileName);
// The folder of the defects' attachment folders: F + N without ".quil" + ".attach" for a file;
// for a server address the folder in force (AttachmentRoots.h), empty when none is set.
QString AttachmentRootPath(const QString& databasePath);

// Shortens a path for a message: the folder keeps its first 13 characters and the 13 before
// its last separator.
QString ShortenPathForMessage(const QString& path);

// Reads who locked the database, when and why: the rescue file's first line, "unknown" when
// it is empty. False when there is no rescue file to read.
bool ReadRescueFirstLine(const QString& databasePath, QString& firstLine);

// Deletes the rescue file, trying again for a few seconds while another workstation reads it.
bool DeleteRescueFile(const QString& databasePath);

// True while the rescue file of the database exists and can be read; the lock message
// (msg::LockedSeeRescueFile) then tells who locked it and where to read more. Always false
// for a server address.
bool IsLockedForMaintenance(const QString& databasePath, QString& lockMessage);

} // namespace quil
