/*
 * Marks who uses a database with a non-blocking open-file-description lock on the first byte of
 * "#" + name + ".lock" beside it: shared for connections, exclusive for maintenance. Acquire
 * releases any earlier lock, opens the file through OpenLockFile, which accepts only a regular
 * file, brings its bits and group in line with the database, and then locks. Each failure goes
 * through Refuse, which keeps the text and sets errno. Exclusive locks are also recorded by lock
 * path in a set shared by the whole process, so HeldExclusivelyHere answers without touching the
 * file; Release removes that entry and closes the descriptor.
 */
#include "PresenceLock.h"

#include "FileAttributes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quil {
namespace {

// Bits asked for on creation; the umask may clear some, and FollowTheDatabase then sets those of
// the database.
constexpr mode_t kNewFileBits = 0666;

QSet<QString>& ExclusiveLocks() {
    static QSet<QString> held;
    return held;
}

// Keeps the lock file's bits, group and, where the process may, owner those of the database.
// Only its owner (or root) can; a lock file with other bits still locks, only not everybody
// may share it.
void FollowTheDatabase(int fd, const QString& databasePath) {
    struct stat lockFile = {};
    const std::optional<FileAttributes> wanted = LockFileAttributes(databasePath);
    if (wanted && ::fstat(fd, &lockFile) == 0 &&
        ((lockFile.st_mode & 0777) != wanted->mode || lockFile.st_gid != wanted->group))
        ApplyFileAttributes(fd, *wanted);
}

} // namespace

QString PresenceLock::LockFilePath(const QString& databasePath) {
    const QFileInfo info(databasePath);
    return info.dir().filePath(QStringLiteral("#") + info.fileName() + QStringLiteral(".lock"));
}

bool PresenceLock::Refuse(const QString& why, int error) {
    failure_ = why;
    errno = error;
    return false;
}

int PresenceLock::OpenLockFile(const QString& lockPath, Mode mode) {
    const int access = mode == Mode::Shared ? O_RDONLY : O_RDWR;
    // Never blocks: whatever stands at the path, a named pipe too, is looked at first.
    const int fd = ::open(QFile::encodeName(lockPath).constData(),
                          access | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kNewFileBits);
    // Saved at once, since fstat and close below may overwrite errno.
    const int error = errno;
    struct stat file = {};
    if (fd >= 0 && ::fstat(fd, &file) == 0 && S_ISREG(file.st_mode))
        return fd;
    // An open descriptor here is no regular file (a pipe, say) or could not be examined; EISDIR is
    // what opening a folder for writing gives. Both are reported as EINVAL.
    if (fd >= 0 || error == EISDIR) {
        if (fd >= 0)
            ::close(fd);
        Refuse(QStringLiteral("the lock file %1 is not a file: remove what is there").arg(lockPath),
               EINVAL);
    } else if (error == ELOOP) {
        Refuse(QStringLiteral("the lock file %1 is a symbolic link, which is never followed: "
                              "remove the link")
                   .arg(lockPath),
               error);
    } else {
        Refuse(QStringLiteral("the lock file %1 cannot be opened%2: %3")
                   .arg(lockPath, mode == Mode::Shared ? QString() : QStringLiteral(" for writing"),
                        QString::fromLocal8Bit(std::strerror(error))),
               error);
    }
    return -1;
}

bool PresenceLock::Acquire(const QString& databasePath, Mode mode) {
    // Without this, a second Acquire would leak the earlier descriptor and leave its path in the
    // set.
    Release();
    failure_.clear();
    const QString lockPath = LockFilePath(databasePath);
    const int fd = OpenLockFile(lockPath, mode);
    if (fd < 0)
        return false;
    FollowTheDatabase(fd, databasePath);
    struct flock lock = {};
    lock.l_type = mode == Mode::Shared ? F_RDLCK : F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    // One byte is enough, and it can be locked even while the file is empty, because fcntl locks
    // may lie past its end.
    lock.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        const int error = errno;
        ::close(fd);
        // A conflicting holder is reported as EAGAIN or EACCES; either means in use.
        if (error == EAGAIN || error == EACCES)
            return Refuse(mode == Mode::Shared
                              ? QStringLiteral("the database is locked for maintenance")
                              : QStringLiteral("the database is in use"),
                          EAGAIN);
        return Refuse(QStringLiteral("the lock file %1 cannot be locked: %2")
                          .arg(lockPath, QString::fromLocal8Bit(std::strerror(error))),
                      error);
    }
    fd_ = fd;
    if (mode == Mode::Exclusive) {
        exclusivePath_ = lockPath;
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

// Compares strings built by LockFilePath, so the same database reached by a differently spelled
// path is not found.
bool PresenceLock::HeldExclusivelyHere(const QString& databasePath) {
    return ExclusiveLocks().contains(LockFilePath(databasePath));
}

} // namespace quil
