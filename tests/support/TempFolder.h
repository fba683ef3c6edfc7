#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quil::test {

// The bytes of a file, or "<missing>" when it cannot be read.
inline QByteArray FileContent(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Points the user's temporary folder (TMPDIR) at a fresh directory for the life of the object,
// so that dump files land there instead of in the machine's real temporary folder.
class ScopedTempFolder {
public:
    ScopedTempFolder() : hadPrevious_(qEnvironmentVariableIsSet("TMPDIR")) {
        previous_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", dir_.path().toLocal8Bit());
    }
    ~ScopedTempFolder() {
        if (hadPrevious_)
            qputenv("TMPDIR", previous_);
        else
            qunsetenv("TMPDIR");
    }
    ScopedTempFolder(const ScopedTempFolder&) = delete;
    ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;

    bool IsValid() const { return dir_.isValid(); }
    QString Path() const { return QDir(dir_.path()).canonicalPath(); }
    QString FilePath(const QString& name) const { return QDir(Path()).filePath(name); }
    // Whether the program's idea of the temporary folder follows the redirection.
    bool IsInEffect() const { return QDir(QDir::tempPath()).canonicalPath() == Path(); }

private:
    QTemporaryDir dir_; // created under the temporary folder in force before the redirection
    bool hadPrevious_;
    QByteArray previous_;
};

} // namespace quil::test
