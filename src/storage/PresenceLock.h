#pragma once

#include <QString>

namespace quil {

// A permanent lock file beside the database ("#" + name + ".lock"). Every workstation with an
// open connection holds a shared lock on its first byte; maintenance takes the exclusive lock
// without waiting, so it fails exactly while somebody is connected. The locks are open-file
// description locks: they conflict even between two descriptors of one process, and closing
// an unrelated descriptor never drops them.
//
// The lock file lies in a folder every member writes. It is opened without following a link
// and must be a plain file; the shared lock needs only read access, so it is taken through a
// read-only descriptor, the exclusive one needs write access. Its owner keeps its read and
// write bits and its group those of the database, whatever the owner's umask, so that everybody
// who may write the database may lock it.
class PresenceLock {
public:
    enum class Mode { Shared, Exclusive };

    PresenceLock() = default;
    ~PresenceLock() { Release(); }
    PresenceLock(const PresenceLock&) = delete;
    PresenceLock& operator=(const PresenceLock&) = delete;

    static QString LockFilePath(const QString& databasePath);

    // Takes the lock without waiting. On failure returns false and leaves the system error in
    // errno (EAGAIN when another holder conflicts); FailureText says why, in a clause such as
    // the engine's own messages ("the lock file ... is a symbolic link ...").
    bool Acquire(const QString& databasePath, Mode mode);
    const QString& FailureText() const { return failure_; }
    void Release();
    bool IsHeld() const { return fd_ >= 0; }

    // Whether this process holds the exclusive lock of the database: its own maintenance may
    // then open the file while everybody else is kept out.
    static bool HeldExclusivelyHere(const QString& databasePath);

private:
    // The lock file's descriptor, -1 (after Refuse) when it cannot be used.
    int OpenLockFile(const QString& lockPath, Mode mode);
    bool Refuse(const QString& why, int error);

    int fd_ = -1;
    QString exclusivePath_;
    QString failure_;
};

} // namespace quil
