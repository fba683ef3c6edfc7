#pragma once

#include <QString>

namespace quil {

// The folder of a defect's attachments: the attachment root (beside a database file, or the
// folder set for a server database) and the id in ten digits. Empty when it does not exist and
// create is false, or cannot be made; with create the missing folders are made (a failure raises
// under "creating root attachment directory" or "creating defect attachment directory"). A
// server database without a folder set, or whose folder is missing here, makes none and raises.
// A root or a defect's folder that is a symbolic link is never followed: it counts as missing,
// and with create it raises (ELOOP) instead of being made or filled.
QString DefectAttachmentFolder(const QString& databasePath, qint32 defectId, bool create);

// Whether the database has a folder for its attachments at all: a file always has, a server
// database once one is set (for everybody, or for this workstation).
bool HasAttachmentRoot(const QString& databasePath);

// Deletes the defect's folder with everything in it; a missing folder counts as deleted. A
// folder that is a link is removed as a link; under a linked root nothing is deleted.
bool RemoveDefectAttachmentFolder(const QString& databasePath, qint32 defectId);

} // namespace quil
