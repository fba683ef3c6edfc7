#pragma once

#include <QString>

namespace quil {

// A permanent lock file beside the database ("#" + name + ".lock"). Every workstation with an
// open connection holds a shared lock on its first byte; maintenance takes the exclusive lock
// without waiting, so it fails exactly while somebody is connected. The locks are open-file
// description locks: they conflict even between two descriptors of one process, and closing
// an unrelated descriptor never drops them.
class PresenceLock {
public:
    enum class Mode { Shared, Exclusive };

    PresenceLock() = default;
    ~PresenceLock() { Release(); }
    PresenceLock(const PresenceLock&) = delete;
    PresenceLock& operator=(const PresenceLock&) = delete;

    static QString LockFilePath(const QString& databasePath);

    // Takes the lock without waiting. On failure returns false and leaves the system error in
    // errno (EAGAIN when another holder conflicts).
    bool Acquire(const QString& databasePath, Mode mode);
    void Release();
    bool IsHeld() const { return fd_ >= 0; }

    // Whether this process holds the exclusive lock of the database: its own maintenance may
    // then open the file while everybody else is kept out.
    static bool HeldExclusivelyHere(const QString& databasePath);

private:
    int fd_ = -1;
    QString exclusivePath_;
};

} // namespace quil
