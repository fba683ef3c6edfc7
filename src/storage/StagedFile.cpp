/*
 * Writes a file under a temporary name in its destination's folder and moves it onto its final
 * name only once it is complete. The constructor creates the staging file and keeps its
 * descriptor; Write, GiveAttributes and Commit fill, mark and publish it, each keeping in error_
 * why it failed. An object still holding its descriptor at destruction deletes the staging file.
 * CopyWithAttributes drives this sequence for a whole file.
 */
#include "StagedFile.h"

#include "DiskSync.h"
#include "MaintenanceFiles.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quil {
namespace {

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

StagedFile::StagedFile(const QString& finalPath) : finalPath_(finalPath) {
    // Said before anything is written: the rename at the end could not replace a folder.
    if (QFileInfo(finalPath).isDir()) {
        error_ = QStringLiteral("Filename refers to a directory");
        return;
    }
    QByteArray name = QFile::encodeName(StagingFileTemplate(finalPath));
    // mkostemp fills in the template's placeholder characters in place, so the buffer holds the
    // real name afterwards; on failure fd_ stays -1 and IsOpen is false.
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
        error_ = SystemError(errno);
        return;
    }
    stagingPath_ = QFile::decodeName(name);
}

StagedFile::~StagedFile() {
    if (fd_ < 0)
        return;
    // Only what this object made is removed, never a file somebody put at the name since.
    if (StillNamesThisFile())
        ::unlink(QFile::encodeName(stagingPath_).constData());
    ::close(fd_);
}

bool StagedFile::Fail(const QString& why) {
    error_ = why;
    return false;
}

bool StagedFile::StillNamesThisFile() const {
    struct stat open = {};
    struct stat named = {};
    // Device and inode must agree; lstat does not follow a link, so a link put at the staging name
    // never matches.
    return ::fstat(fd_, &open) == 0 &&
           ::lstat(QFile::encodeName(stagingPath_).constData(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool StagedFile::Write(const QByteArray& bytes) {
    const char* next = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd_, next, size_t(left));
        // A write may store fewer bytes than asked; the loop resumes after them, and a write that
        // stores nothing is reported as a full disk.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return Fail(SystemError(written < 0 ? errno : ENOSPC));
        next += written;
        left -= written;
    }
    return true;
}

bool StagedFile::GiveAttributes(const FileAttributes& attributes) {
    QString whyNot;
    return ApplyFileAttributes(fd_, attributes, &whyNot) || Fail(whyNot);
}

bool StagedFile::Commit() {
    // Content is synced before the rename, so the final name never comes to stand for data not yet
    // on disk.
    if (!SyncOpenFile(fd_, stagingPath_))
        return Fail(QStringLiteral("it could not be written to the disk"));
    if (!StillNamesThisFile())
        return Fail(
            QStringLiteral("the new file %1 was replaced by another one").arg(stagingPath_));
    if (std::rename(QFile::encodeName(stagingPath_).constData(),
                    QFile::encodeName(finalPath_).constData()) != 0)
        return Fail(SystemError(errno));
    ::close(fd_);
    // With fd_ at -1 the destructor removes nothing; after a failed rename it is still set and the
    // staging file is removed.
    fd_ = -1;
    return SyncFolderOf(finalPath_) ||
           Fail(QStringLiteral("its name could not be written to the disk"));
}

QString CopyWithAttributes(const QString& source, const QString& destination) {
    constexpr qint64 kChunk = 1 << 20;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    const std::optional<FileAttributes> attributes = ReadFileAttributes(source);
    StagedFile out(destination);
    if (!out.IsOpen())
        return out.ErrorString();
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        // An empty read before the end means the read failed.
        if (chunk.isEmpty())
            return in.errorString();
        if (!out.Write(chunk))
            return out.ErrorString();
    }
    // Attributes are given only when the source's could be read.
    if (attributes && !out.GiveAttributes(*attributes))
        return out.ErrorString();
    return out.Commit() ? QString() : out.ErrorString();
}

} // namespace quil
