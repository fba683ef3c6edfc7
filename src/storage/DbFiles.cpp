/*
 * Creates and compacts database files through short-lived engine connections that FileHandle
 * closes on every return. CreateDatabaseFile makes the file itself with exclusive creation, can
 * give it a replaced file's attributes, then opens it with the engine to write a header.
 * CompactDatabaseInto vacuums the source into the destination, then opens that copy read-only to
 * run the integrity check.
 */
#include "DbFiles.h"

#include "SqliteSupport.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace quil::db {
namespace {

// These are read and write for everyone before the process umask applies; with a umask of 022 the
// file ends as 0644.
constexpr mode_t kNewFileBits = 0666;

// A connection used only for one file operation, closed on every path out.
class FileHandle {
public:
    // sqlite3_close_v2 accepts a null handle, and a failed open can still leave a handle that must
    // be closed.
    ~FileHandle() { sqlite3_close_v2(handle_); }
    sqlite3* handle_ = nullptr;
};

HRESULT CheckIntegrity(const QString& path) {
    FileHandle file;
    int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &file.handle_, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK)
        return FailWith(file.handle_, rc, false, path);
    Statement statement;
    HRESULT result =
        Prepare(file.handle_, QStringLiteral("PRAGMA integrity_check"), statement.Out());
    if (Failed(result))
        return result;
    rc = sqlite3_step(statement.Get());
    if (rc != SQLITE_ROW)
        return FailWith(file.handle_, rc, false, QStringLiteral("PRAGMA integrity_check"));
    const QString verdict = ColumnValue(statement.Get(), 0).toString();
    if (verdict != QStringLiteral("ok"))
        return FailWithText(hr::Fail, QStringLiteral("The compacted file is damaged: ") + verdict);
    return hr::Ok;
}

} // namespace

HRESULT CreateDatabaseFile(const QString& path, const FileAttributes* replaced) {
    const QString exists = QStringLiteral("The file exists: ") + path;
    // This early check only gives the common case its message; O_EXCL below still refuses a file
    // made in between, and O_NOFOLLOW with it refuses a link at the path.
    if (QFileInfo::exists(path))
        return FailWithText(hr::DataSourceExists, exists);
    // Made here rather than by the engine, which would allow only its owner to write it.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileBits);
    if (fd < 0) {
        const int error = errno;
        return error == EEXIST
                   ? FailWithText(hr::DataSourceExists, exists)
                   : FailWithText(hr::Fail,
                                  QStringLiteral("Cannot create %1: %2")
                                      .arg(path, QString::fromLocal8Bit(std::strerror(error))));
    }
    QString whyNot;
    const bool given = !replaced || ApplyFileAttributes(fd, *replaced, &whyNot);
    ::close(fd);
    if (!given) {
        // The file is removed, so a file that cannot allow what the old one allowed never stays at
        // the path.
        QFile::remove(path);
        return FailWithText(hr::Fail, QStringLiteral("The new file %1 cannot allow what the old "
                                                     "one allowed: %2")
                                          .arg(path, whyNot));
    }
    FileHandle file;
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &file.handle_, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
        return FailWith(file.handle_, rc, false, path);
    // Writes the header, so the new file is a database even before its first table.
    return ExecuteStatement(file.handle_, QStringLiteral("PRAGMA user_version=0"));
}

HRESULT CompactDatabaseInto(const QString& source, const QString& destination) {
    {
        FileHandle file;
        const int rc = sqlite3_open_v2(source.toUtf8().constData(), &file.handle_,
                                       SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK)
            return FailWith(file.handle_, rc, false, source);
        // Waits up to 8000 ms on locks held by other connections before the statement fails as
        // busy.
        sqlite3_busy_timeout(file.handle_, 8000);
        const HRESULT result = ExecuteStatement(file.handle_, QStringLiteral("VACUUM INTO ?"),
                                                {QVariant(destination)});
        if (Failed(result))
            return result;
    }
    // Reached after the block has closed the source, so the check runs with only the destination
    // open.
    return CheckIntegrity(destination);
}

} // namespace quil::db
