#pragma once

#include <QByteArray>
#include <QString>

namespace quil {

// The user's own folder for temporary files others must not read or redirect (a mail's texts,
// the failure dump): "quillon" under $XDG_RUNTIME_DIR when the session has one, else
// "quillon-<uid>" in the temporary folder, made with mode 0700. A folder of that name that is
// a link, belongs to someone else or is open to others is not used; a fresh private folder of
// this process takes its place. Empty when none can be made.
QString PrivateTempFolder();

// A file created (or emptied) for writing by this user alone, opened without following a link,
// so that a link planted under its name cannot redirect what the program writes.
class PrivateFile {
public:
    PrivateFile() = default;
    explicit PrivateFile(const QString& path);
    ~PrivateFile();
    PrivateFile(const PrivateFile&) = delete;
    PrivateFile& operator=(const PrivateFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // Appends the bytes; false when the file is not open or the write failed.
    bool Append(const QByteArray& bytes);
    void Close();

private:
    int fd_ = -1;
};

// Creates the file with the content; false when it cannot be written.
bool WritePrivateFile(const QString& path, const QByteArray& content);

} // namespace quil
