/*
 * Reads a file's permission bits, owner and group with stat, and copies them onto another open
 * file, so that files made beside a database give the same people the same access. The group is
 * set together with the owner, or alone when that fails. Losing the group counts only when the
 * bits treat group and others differently.
 */
#include "FileAttributes.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quil {
namespace {

constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kReadWriteBits = 0666;

// Compares the group's three bits with everybody's: 0664 gives 6 against 4, so the group matters;
// 0666 gives 6 against 6, so it does not.
bool GroupMatters(mode_t mode) {
    return ((mode >> 3) & 7) != (mode & 7);
}

QString GroupName(gid_t group) {
    const struct group* entry = ::getgrgid(group);
    return entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(group);
}

} // namespace

std::optional<FileAttributes> ReadFileAttributes(const QString& path) {
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileAttributes{mode_t(info.st_mode & kPermissionBits), info.st_uid, info.st_gid};
}

std::optional<FileAttributes> LockFileAttributes(const QString& databasePath) {
    std::optional<FileAttributes> attributes = ReadFileAttributes(databasePath);
    // Only read and write survive: 0775 becomes 0664.
    if (attributes)
        attributes->mode &= kReadWriteBits;
    return attributes;
}

bool ApplyFileAttributes(int fd, const FileAttributes& attributes, QString* whyNot) {
    // Owner and group come first: giving them away clears set-id bits the mode would set.
    const bool grouped = ::fchown(fd, attributes.owner, attributes.group) == 0 ||
                         ::fchown(fd, uid_t(-1), attributes.group) == 0;
    // Saved here because fchmod may change errno before a group failure is reported.
    const int groupError = errno;
    if (::fchmod(fd, attributes.mode & kPermissionBits) != 0) {
        if (whyNot)
            *whyNot = QStringLiteral("its permissions cannot be set (%1)")
                          .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (grouped || !GroupMatters(attributes.mode))
        return true;
    if (whyNot)
        *whyNot = QStringLiteral("it cannot be given the group %1 (%2), whose members would lose "
                                 "their access")
                      .arg(GroupName(attributes.group),
                           QString::fromLocal8Bit(std::strerror(groupError)));
    return false;
}

} // namespace quil
