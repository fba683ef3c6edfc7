#pragma once

#include <QString>

namespace quil {

// Moves a file or folder into a trash where its user can find it again: the home trash, or the
// trash folder at the top of the volume that holds it. The user's data folder is created when
// it is missing, so that the home trash can exist. When the desktop's trash fails, or puts the
// item anywhere else, the item is put back and the call returns false. trashedPath receives
// where the item went.
bool MoveToTrash(const QString& path, QString* trashedPath = nullptr);

// Moves an item from the trash back to where it was and drops its entry in the trash.
bool PutBackFromTrash(const QString& trashedPath, const QString& originalPath);

// The home trash: the Trash folder in the user's data folder.
QString HomeTrashPath();

// Whether a trashed item lies in the files folder of a trash its user can find: the home
// trash, or on the volume mounted at volumeRoot its ".Trash-UID" or ".Trash/UID" folder.
bool IsInFindableTrash(const QString& trashedPath, const QString& homeTrash,
                       const QString& volumeRoot, unsigned userId);

} // namespace quil
