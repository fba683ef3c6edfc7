#pragma once

#include <QString>

namespace quil {

// Where the attachment folders of a server database live. A file database keeps them beside
// itself; a server database has no "beside", so its folder is a setting of the database that
// one workstation may override where the share is mounted elsewhere. Whoever reads or changes
// those settings (the document) records the folder in force here, so that AttachmentRootPath
// finds it from the address alone.

// The folder in force: this workstation's when set, else the database's, else none. A folder
// that is not an absolute path counts as not set: read as a path it would land wherever the
// working folder happens to be.
QString EffectiveAttachmentRoot(const QString& workstationFolder, const QString& databaseFolder);

// Records the folder in force for the server database at the address, found again by the
// address without its password; an empty folder forgets it.
void SetServerAttachmentRoot(const QString& address, const QString& root);
// The folder recorded for the server database at the address; empty when none is.
QString ServerAttachmentRoot(const QString& address);

} // namespace quil
