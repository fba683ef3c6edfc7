#pragma once

#include "storage/DbSession.h"
#include "storage/MaintenanceLock.h"

#include <QString>
#include <csignal>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quil::test {

// Runs the body in a forked child, which ends with the body's result as its exit code without
// running any of the parent's destructors. Returns that code, or 128 + the signal that ended
// the child.
inline int RunInChild(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 100;
        try {
            code = body();
        } catch (...) {
            code = 101;
        }
        ::_exit(code);
    }
    EXPECT_GT(pid, 0) << "fork failed";
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Another workstation: a child process that takes something (the body says whether it got it)
// and keeps it until released. The child ends with _exit, so what the body took stays until then.
class HeldInOtherProcess {
public:
    explicit HeldInOtherProcess(const std::function<bool()>& take) {
        int ready[2];
        int release[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(release), 0);
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            bool taken = false;
            try {
                taken = take();
            } catch (...) {
            }
            const char answer = taken ? 'y' : 'n';
            (void)!::write(ready[1], &answer, 1);
            char ignored = 0;
            (void)!::read(release[0], &ignored, 1); // returns when the parent closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char answer = 0;
        EXPECT_EQ(::read(ready[0], &answer, 1), 1);
        ::close(ready[0]);
        taken_ = answer == 'y';
    }
    ~HeldInOtherProcess() { Release(); }
    HeldInOtherProcess(const HeldInOtherProcess&) = delete;
    HeldInOtherProcess& operator=(const HeldInOtherProcess&) = delete;

    bool Taken() const { return taken_; }
    // Ends the child; what it held goes with it.
    void Release() {
        if (pid_ <= 0)
            return;
        ::close(release_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool taken_ = false;
};

// Another workstation with an open session on the database, until released.
class SessionInOtherProcess : public HeldInOtherProcess {
public:
    explicit SessionInOtherProcess(const QString& path)
        : HeldInOtherProcess([path] { return (new db::Session)->Open(path) == hr::Ok; }) {}
    bool Opened() const { return Taken(); }
};

// A maintenance that took the lock, moved the database aside and was killed.
inline void LeaveInterruptedMaintenance(const QString& path) {
    const int ended = RunInChild([path] {
        MaintenanceLock lock(path, "compacting and repairing database", true);
        if (lock.IsHeld())
            ::raise(SIGKILL);
        return 1;
    });
    ASSERT_EQ(ended, 128 + SIGKILL);
}

} // namespace quil::test
