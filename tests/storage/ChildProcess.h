#pragma once

#include "storage/DbSession.h"

#include <QString>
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

// Another workstation: a child process with an open session on the database, until released.
class SessionInOtherProcess {
public:
    explicit SessionInOtherProcess(const QString& path) {
        int ready[2];
        int release[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(release), 0);
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            db::Session session;
            const char opened = session.Open(path) == hr::Ok ? 'y' : 'n';
            (void)!::write(ready[1], &opened, 1);
            char ignored = 0;
            (void)!::read(release[0], &ignored, 1); // returns when the parent closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char opened = 0;
        EXPECT_EQ(::read(ready[0], &opened, 1), 1);
        ::close(ready[0]);
        opened_ = opened == 'y';
    }
    ~SessionInOtherProcess() { Release(); }
    SessionInOtherProcess(const SessionInOtherProcess&) = delete;
    SessionInOtherProcess& operator=(const SessionInOtherProcess&) = delete;

    bool Opened() const { return opened_; }
    // Ends the child; its session and locks go with it.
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
    bool opened_ = false;
};

} // namespace quil::test
