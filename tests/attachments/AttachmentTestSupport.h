#pragma once

#include "storage/AttachmentRoots.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

namespace quil::test {

// The names in a folder, hidden ones included.
inline QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// Points the desktop's data folder, where the trash goes, at a folder of the test's own for
// the life of the object.
class ScopedDataHome {
public:
    explicit ScopedDataHome(const QString& folder) : previous_(qgetenv("XDG_DATA_HOME")) {
        qputenv("XDG_DATA_HOME", folder.toLocal8Bit());
    }
    ~ScopedDataHome() { qputenv("XDG_DATA_HOME", previous_); }
    ScopedDataHome(const ScopedDataHome&) = delete;
    ScopedDataHome& operator=(const ScopedDataHome&) = delete;

private:
    QByteArray previous_;
};

// The folder set for a server database's attachments, forgotten again when the test ends.
class ScopedServerAttachmentRoot {
public:
    ScopedServerAttachmentRoot(QString address, const QString& folder)
        : address_(std::move(address)) {
        SetServerAttachmentRoot(address_, folder);
    }
    ~ScopedServerAttachmentRoot() { SetServerAttachmentRoot(address_, QString()); }
    ScopedServerAttachmentRoot(const ScopedServerAttachmentRoot&) = delete;
    ScopedServerAttachmentRoot& operator=(const ScopedServerAttachmentRoot&) = delete;

private:
    QString address_;
};

} // namespace quil::test
