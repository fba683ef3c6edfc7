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

bool Sync(SyncTarget target, const QString& path) {
    const int flags = O_RDONLY | O_CLOEXEC | (target == SyncTarget::Folder ? O_DIRECTORY : 0);
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (Observer())
        Observer()(target, path);
    return synced;
}

} // namespace

bool SyncFile(const QString& path) {
    return Sync(SyncTarget::File, path);
}

bool SyncFolderOf(const QString& path) {
    return Sync(SyncTarget::Folder, QFileInfo(path).absolutePath());
}

bool SyncNewFile(const QString& path) {
    return SyncFile(path) && SyncFolderOf(path);
}

void SetSyncObserver(SyncObserver observer) {
    Observer() = std::move(observer);
}

} // namespace quil
