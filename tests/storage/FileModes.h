#pragma once

#include "ChildProcess.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <optional>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quil::test {

// Sets the process's umask for as long as it lives, as a member of a team with another habit
// than the file's creator would have it.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(saved_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t saved_;
};

// What a file (never a link's target) allows and to whom; mode -1 when there is none.
struct Attributes {
    int mode = -1;
    uid_t owner = 0;
    gid_t group = 0;
    bool operator==(const Attributes&) const = default;
};

inline void PrintTo(const Attributes& attributes, std::ostream* out) {
    *out << "mode 0" << std::oct << attributes.mode << std::dec << ", owner " << attributes.owner
         << ", group " << attributes.group;
}

inline Attributes AttributesOf(const QString& path) {
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {int(info.st_mode & 07777), info.st_uid, info.st_gid};
}

inline bool IsRoot() {
    return ::geteuid() == 0;
}

// A group other than the process's own that it may give its files: any for root, else one of
// its supplementary groups. None when the account has no second group.
inline std::optional<gid_t> AnotherGroup() {
    constexpr gid_t kUnusedGroup = 4242;
    if (IsRoot())
        return kUnusedGroup;
    std::vector<gid_t> groups(std::size_t(::getgroups(0, nullptr)));
    groups.resize(std::size_t(::getgroups(int(groups.size()), groups.data())));
    for (const gid_t group : groups)
        if (group != ::getegid())
            return group;
    return std::nullopt;
}

// An owner other than the process for a file that only root may give away.
constexpr uid_t kAnotherOwner = 4343;

// Gives the file a mode and, where given, a group and an owner.
inline void SetAttributes(const QString& path, mode_t mode, std::optional<gid_t> group = {},
                          std::optional<uid_t> owner = {}) {
    const QByteArray name = QFile::encodeName(path);
    if (group || owner) {
        ASSERT_EQ(
            ::lchown(name.constData(), owner ? *owner : uid_t(-1), group ? *group : gid_t(-1)), 0);
    }
    ASSERT_EQ(::chmod(name.constData(), mode), 0);
}

// How this process holds the file open: O_RDONLY, O_WRONLY or O_RDWR of the first of its
// descriptors on it; -1 when it holds none.
inline int OpenAccessOf(const QString& path) {
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& entry :
         descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(descriptors.filePath(entry)) != path)
            continue;
        const int flags = ::fcntl(entry.toInt(), F_GETFL);
        if (flags >= 0)
            return flags & O_ACCMODE;
    }
    return -1;
}

// Runs the body in a child process as another user than the one that made the test's files:
// root drops to the unprivileged "nobody" (the folder must let it in); anybody else stays
// who they are, and the test takes the rights away through the files' own bits instead.
inline int AsAnotherUser(const std::function<int()>& body) {
    constexpr uid_t kNobody = 65534;
    return RunInChild([&] {
        if (IsRoot() &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            return 99;
        return body();
    });
}

} // namespace quil::test
