/*
 * Copies files into a defect's attachment folder and creates screenshot files there, working on
 * raw descriptors so that every system error reaches the caller as a FileError. CopyFileTo is the
 * core step: it creates or replaces a target and removes a half-made copy it created.
 * CopyIntoAttachmentFolder wraps it with a save-as question when the name is taken and a failure
 * message. The add and drop commands both make the folder first and copy through that wrapper.
 * CreateScreenshotFile claims a free, time-stamped name with exclusive creation.
 */
#include "AttachmentCopy.h"

#include "AttachmentFolder.h"
#include "base/Check.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/UserPrompt.h"

#include <QFileInfo>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quil {
namespace {

// Pairs an error number with the C library's text for it.
FileError SystemError(int code) {
    return {code, QString::fromLocal8Bit(std::strerror(code))};
}

FileError LastSystemError() {
    return SystemError(errno);
}

// A descriptor closed when it goes out of scope.
class Descriptor {
public:
    // Takes ownership of fd; a negative value means nothing is open.
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    void Reset(int fd) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // Closes now, reporting a failed close (a full network share can say so only here).
    int Close() {
        // After this call the destructor does nothing more, since fd_ is already -1.
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

int OpenPath(const QString& path, int flags) {
    int fd = -1;
    // Retried while a signal interrupts the call, so EINTR never reaches the caller. O_CLOEXEC
    // keeps the descriptor out of child processes, and mode 0666 is reduced by the process umask.
    do
        fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool WriteAll(int fd, const char* data, ssize_t size) {
    // A write may take only part of the buffer, so the loop advances past what was written until
    // all of it is written.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, std::size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

FileError CopyContent(int from, int to) {
    // Copies in 64 KiB blocks; a read of 0 means the end of the source and success.
    std::array<char, 64 * 1024> buffer{};
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return LastSystemError();
        if (got == 0)
            return {};
        if (!WriteAll(to, buffer.data(), got))
            return LastSystemError();
    }
}

} // namespace

void ShowCopyFailure(const FileError& error) {
    Prompt().MessageBox(FormatMessage(msg::CopyFailed, error.text), mb::Ok);
}

FileError CopyFileTo(const QString& source, const QString& target, bool overwrite) {
    Descriptor from(OpenPath(source, O_RDONLY));
    if (!from.IsOpen())
        return LastSystemError();
    struct stat sourceStat {};
    if (::fstat(from.Get(), &sourceStat) != 0)
        return LastSystemError();

    bool created = true;
    // O_EXCL creates the file only when it does not exist yet, so an existing target is touched
    // only when overwrite allows it. In that case created stays false, and a failed copy never
    // removes the existing file.
    Descriptor to(OpenPath(target, O_WRONLY | O_CREAT | O_EXCL));
    if (!to.IsOpen()) {
        if (errno != EEXIST || !overwrite)
            return LastSystemError();
        created = false;
        to.Reset(OpenPath(target, O_WRONLY));
        if (!to.IsOpen())
            return LastSystemError();
        struct stat targetStat {};
        if (::fstat(to.Get(), &targetStat) != 0)
            return LastSystemError();
        // Replacing a file by itself would empty it before it is read.
        if (targetStat.st_dev == sourceStat.st_dev && targetStat.st_ino == sourceStat.st_ino)
            return {};
        // The existing target is emptied only after the same-file check, so a shorter source
        // leaves no old bytes behind.
        if (::ftruncate(to.Get(), 0) != 0)
            return LastSystemError();
    }

    FileError error = CopyContent(from.Get(), to.Get());
    if (!error.Failed()) {
        // The copy keeps the original's times, as the desktop's own copy does.
        const std::array<timespec, 2> times{sourceStat.st_atim, sourceStat.st_mtim};
        ::futimens(to.Get(), times.data());
        // The close result is checked because some write errors are reported only when the file is
        // closed.
        if (to.Close() != 0)
            error = LastSystemError();
    }
    // Only a file this call created is removed; a replaced one is left with whatever was written.
    if (error.Failed() && created)
        ::unlink(QFile::encodeName(target).constData());
    return error;
}

QString MakeAttachmentFolder(const QString& databasePath, qint32 defectId) {
    const QString folder = DefectAttachmentFolder(databasePath, defectId, true);
    // An empty folder path breaks the contract here, before any copy is tried.
    check::assertion(!folder.isEmpty(), "failed to create attachment folder");
    return folder;
}

FileError CopyIntoAttachmentFolder(const QString& source, const QString& folder) {
    const QString target = folder + QLatin1Char('/') + QFileInfo(source).fileName();
    FileError error = CopyFileTo(source, target, false);
    // Only a taken name leads to the question; cancelling it keeps the EEXIST error, which is then
    // reported.
    if (error.code == EEXIST) {
        FileChoice choice;
        choice.mode = FileChoice::Mode::Save;
        choice.initialName = target;
        choice.overwritePrompt = true;
        if (const std::optional<QString> chosen = Prompt().ChooseFile(choice))
            error = CopyFileTo(source, *chosen, true);
    }
    if (error.Failed())
        ShowCopyFailure(error);
    return error;
}

bool AddAttachment(const QString& databasePath, qint32 defectId) {
    FileChoice choice;
    choice.mode = FileChoice::Mode::Open;
    const std::optional<QString> source = Prompt().ChooseFile(choice);
    if (!source)
        return false;
    // A failed copy is already shown to the user inside the wrapper, so true only means a file was
    // chosen.
    CopyIntoAttachmentFolder(*source, MakeAttachmentFolder(databasePath, defectId));
    return true;
}

int AddDroppedAttachments(const QString& databasePath, qint32 defectId, const QStringList& files) {
    // With no files the folder is not created.
    if (files.isEmpty())
        return 0;
    const QString folder = MakeAttachmentFolder(databasePath, defectId);
    int copied = 0;
    for (const QString& file : files) {
        if (!CopyIntoAttachmentFolder(file, folder).Failed())
            ++copied;
    }
    return copied;
}

FileError CreateScreenshotFile(const QString& folder, const QDateTime& moment, QFile& file) {
    const QString stem = folder + QStringLiteral("/screenshot-") +
                         moment.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    // Bounded, so that a folder full of one second's pictures cannot hold the user forever.
    constexpr int kMostTries = 1000;
    for (int number = 1; number <= kMostTries; ++number) {
        // For 14:03:07 the tries are ".../screenshot-2026-12-15_14-03-07.png", then "...-2.png",
        // "...-3.png", up to "-1000".
        const QString path = number == 1 ? stem + QStringLiteral(".png")
                                         : QStringLiteral("%1-%2.png").arg(stem).arg(number);
        // Exclusive creation claims the name without ever opening a file that already exists.
        const int fd = OpenPath(path, O_WRONLY | O_CREAT | O_EXCL);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return LastSystemError();
        ::close(fd);
        // The name is ours now; the file is opened again by name so that it keeps it.
        file.setFileName(path);
        // ExistingOnly makes QFile open only the file just created; when that fails, the empty
        // file is removed and the error carries Qt's text as EIO.
        if (!file.open(QIODevice::WriteOnly | QIODevice::ExistingOnly)) {
            ::unlink(QFile::encodeName(path).constData());
            return {EIO, file.errorString()};
        }
        return {};
    }
    // When all 1000 names are taken, the result is EEXIST.
    return SystemError(EEXIST);
}

} // namespace quil
