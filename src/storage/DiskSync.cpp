/*
 * Makes a file's content or a folder's entries durable with fsync, and tells one process-wide
 * observer of each attempt afterwards.
 */
#include "DiskSync.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <unistd.h>

namespace quil {
namespace {

SyncObserver& Observer() {
    static SyncObserver observer;
    return observer;
}

// The observer is called even when fsync fails, so only the return value tells success.
bool SyncDescriptor(int fd, SyncTarget target, const QString& path) {
    const bool synced = ::fsync(fd) == 0;
    if (Observer())
        Observer()(target, path);
    return synced;
}

} // namespace

bool SyncOpenFile(int fd, const QString& path) {
    return SyncDescriptor(fd, SyncTarget::File, path);
}

bool SyncFolderOf(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is neither synced nor reported to the observer.
    if (fd < 0)
        return false;
    const bool synced = SyncDescriptor(fd, SyncTarget::Folder, folder);
    ::close(fd);
    return synced;
}

void SetSyncObserver(SyncObserver observer) {
    Observer() = std::move(observer);
}

} // namespace quil
