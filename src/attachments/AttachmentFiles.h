#pragma once

#include "AttachmentCopy.h"

#include <QString>
#include <QStringList>

namespace quil {

// Why a name cannot be given to a file of a defect's folder: empty, "." or "..", or holding a
// "/" or a NUL, it would not name a file in that folder. Empty when the name is acceptable.
QString RefusedAttachmentName(const QString& name);

// Renames the item `name` of the folder to `newName` in the same folder. Never replaces
// anything: a taken name fails with EEXIST, a name that leaves the folder with EINVAL, and
// the text says why in words for the user. Renaming to the same name does nothing.
FileError RenameAttachment(const QString& folder, const QString& name, const QString& newName);

// Moves the named items of the folder to the desktop's trash after asking once for all of
// them; nothing is ever deleted for good. Items that cannot go stay where they are and are
// named in one message. Returns how many went to the trash.
int TrashAttachments(const QString& folder, const QStringList& names);

} // namespace quil
