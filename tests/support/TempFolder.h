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
// and sets the session's runtime folder aside, so that dump files and a mail's temporary files
// land there instead of in the machine's real folders.
class ScopedTempFolder {
public:
    ScopedTempFolder()
        : hadPrevious_(qEnvironmentVariableIsSet("TMPDIR")),
          hadRuntime_(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        previous_ = qgetenv("TMPDIR");
        runtime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", dir_.path().toLocal8Bit());
        qunsetenv("XDG_RUNTIME_DIR");
    }
    ~ScopedTempFolder() {
        if (hadPrevious_)
            qputenv("TMPDIR", previous_);
        else
            qunsetenv("TMPDIR");
        if (hadRuntime_)
            qputenv("XDG_RUNTIME_DIR", runtime_);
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
    bool hadRuntime_;
    QByteArray previous_;
    QByteArray runtime_;
};

} // namespace quil::test
