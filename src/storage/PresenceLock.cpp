#include "PresenceLock.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace quil {
namespace {

QSet<QString>& ExclusiveLocks() {
    static QSet<QString> held;
    return held;
}

} // namespace

QString PresenceLock::LockFilePath(const QString& databasePath) {
    const QFileInfo info(databasePath);
    return info.dir().filePath(QStringLiteral("#") + info.fileName() + QStringLiteral(".lock"));
}

bool PresenceLock::Acquire(const QString& databasePath, Mode mode) {
    Release();
    const QByteArray path = LockFilePath(databasePath).toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct flock lock = {};
    lock.l_type = mode == Mode::Shared ? F_RDLCK : F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    fd_ = fd;
    if (mode == Mode::Exclusive) {
        exclusivePath_ = LockFilePath(databasePath);
        ExclusiveLocks().insert(exclusivePath_);
    }
    return true;
}

void PresenceLock::Release() {
    if (fd_ >= 0) {
        ::close(fd_); // closing the description releases its lock
        fd_ = -1;
    }
    if (!exclusivePath_.isEmpty()) {
        ExclusiveLocks().remove(exclusivePath_);
        exclusivePath_.clear();
    }
}

bool PresenceLock::HeldExclusivelyHere(const QString& databasePath) {
    return ExclusiveLocks().contains(LockFilePath(databasePath));
}

} // namespace quil
