#pragma once

#include "FileAttributes.h"

#include <QByteArray>
#include <QString>

namespace quil {

// A new file beside a team's database (the compacted database, a backup) that takes its name
// only once it is complete. It is created exclusively under a fresh, unpredictable name in the
// same folder, so that no file or link anybody put there beforehand is ever written through;
// it is given its attributes, written and synced under that name, and a rename then gives it
// its own name, replacing whatever was there. Destroyed before Commit, it removes itself.
class StagedFile {
public:
    explicit StagedFile(const QString& finalPath);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // Where the file is written until it is committed; others (the engine) may write it there.
    const QString& StagingPath() const { return stagingPath_; }
    const QString& ErrorString() const { return error_; }

    bool Write(const QByteArray& bytes);
    bool GiveAttributes(const FileAttributes& attributes);
    // Syncs the content, makes sure that the staging name still names this very file, renames
    // it to its own name and syncs the folder.
    bool Commit();

private:
    bool Fail(const QString& why);
    bool StillNamesThisFile() const;

    QString finalPath_;
    QString stagingPath_;
    QString error_;
    int fd_ = -1;
};

// Copies the source under the destination's name through a staged file, with the source's
// attributes. Returns why it failed; empty on success.
QString CopyWithAttributes(const QString& source, const QString& destination);

} // namespace quil
