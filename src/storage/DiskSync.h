#pragma once

#include <QString>
#include <functional>

namespace quil {

// What a sync makes durable before a power cut: a file's content, or a folder's names (a file
// renamed, created or deleted in it is on the disk only once the folder is synced).
enum class SyncTarget { File, Folder };

// Syncs the content of an open file, known by the path.
bool SyncOpenFile(int fd, const QString& path);
// Syncs the folder that holds the path.
bool SyncFolderOf(const QString& path);

// Sees every sync after it was made, in order; an empty observer sees none. For tests of the
// order in which maintenance makes its files durable.
using SyncObserver = std::function<void(SyncTarget target, const QString& path)>;
void SetSyncObserver(SyncObserver observer);

} // namespace quil
