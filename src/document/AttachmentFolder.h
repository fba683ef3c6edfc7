#pragma once

#include <QString>

namespace quil {

// The folder of a defect's attachments: the attachment root beside the database file and the
// id in ten digits; none for a server database, where creating one fails. Empty when it does not
// exist and create is false, or cannot be made; with create the missing folders are made (a failure
// raises under "creating root attachment directory" or "creating defect attachment directory").
QString DefectAttachmentFolder(const QString& databasePath, qint32 defectId, bool create);

// Deletes the defect's folder with everything in it; a missing folder counts as deleted.
bool RemoveDefectAttachmentFolder(const QString& databasePath, qint32 defectId);

} // namespace quil
