/*
 * Finds or makes a folder that only the effective user can enter, and writes files there that only
 * that user can read. PrivateTempFolder tries the session runtime folder first, then a uid-named
 * folder under the temporary folder, then a random folder that is kept for the process. Each
 * candidate must pass IsPrivateFolder before it is returned. PrivateFile owns one descriptor from
 * construction until Close or destruction, and WritePrivateFile does the whole open, write and
 * close in a single call.
 */
#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quil {

namespace {

// A folder only this user can enter: ours, a real folder (not a link) and closed to others.
bool IsPrivateFolder(const QByteArray& path) {
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return false;
    // Masking with 077 tests the group and other permission bits, so mode 0700 passes and mode
    // 0750 fails.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

bool MakePrivateFolder(const QByteArray& path) {
    // EEXIST is accepted so that an existing folder is reused, but only after the check below
    // confirms it is still private.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return IsPrivateFolder(path);
}

// A folder of a name nobody can guess, for the process, when the usual one is taken; made again
// only when it went away.
QString FallbackFolder() {
    static QByteArray folder;
    if (folder.isEmpty() || !IsPrivateFolder(folder)) {
        QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/quillon-XXXXXX";
        // mkdtemp replaces the XXXXXX in place. On failure the cache is emptied, so this call
        // returns an empty string and the next call tries again.
        folder = ::mkdtemp(pattern.data()) ? pattern : QByteArray();
    }
    return QFile::decodeName(folder);
}

} // namespace

QString PrivateTempFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsPrivateFolder(runtime)) {
        const QByteArray folder = runtime + "/quillon";
        if (MakePrivateFolder(folder))
            return QFile::decodeName(folder);
    }
    const QByteArray folder =
        QFile::encodeName(QDir::tempPath()) + "/quillon-" + QByteArray::number(::geteuid());
    if (MakePrivateFolder(folder))
        return QFile::decodeName(folder);
    return FallbackFolder();
}

PrivateFile::PrivateFile(const QString& path)
    : fd_(::open(QFile::encodeName(path).constData(),
                 O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600)) {}

PrivateFile::~PrivateFile() {
    Close();
}

bool PrivateFile::Append(const QByteArray& bytes) {
    if (fd_ < 0)
        return false;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd_, data, static_cast<size_t>(left));
        // A write interrupted by a signal is retried. A partial write moves data forward, reduces
        // left, and loops until every byte is written.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

void PrivateFile::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    // Resetting to -1 keeps the destructor or a second Close from closing the descriptor again.
    fd_ = -1;
}

bool WritePrivateFile(const QString& path, const QByteArray& content) {
    PrivateFile file(path);
    return file.Append(content);
}

} // namespace quil
