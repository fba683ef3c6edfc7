#pragma once

#include <QString>
#include <optional>
#include <sys/types.h>

namespace quil {

// Who may do what with a file beside a team's database: its permission bits, owner and group.
struct FileAttributes {
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
};

// The attributes of the file at the path (of a link's target); none when nothing is there.
std::optional<FileAttributes> ReadFileAttributes(const QString& path);

// What a file that tells who uses the database (its lock file, its rescue file) allows: the
// database's read and write bits, owner and group. None when there is no database.
std::optional<FileAttributes> LockFileAttributes(const QString& databasePath);

// Gives the open file the permission bits (without set-id and sticky bits), group and owner
// given. Only root may give a file away: the owner is set where the process may and skipped
// otherwise. The bits are set in any case. A group the process may not give is a failure only
// where it matters, when the bits let the group do what they do not let everybody do; whyNot
// then says so.
bool ApplyFileAttributes(int fd, const FileAttributes& attributes, QString* whyNot = nullptr);

} // namespace quil
