#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

namespace quil {

// What the system said about a failed file operation: its error number (0 for none) and its
// own text for it.
struct FileError {
    int code = 0;
    QString text;
    bool Failed() const { return code != 0; }
};

// Tells the user that a file could not be put into an attachment folder, in the system's words
// (msg::CopyFailed).
void ShowCopyFailure(const FileError& error);

// Copies a file. Without overwrite an existing target is refused with EEXIST and left alone;
// with overwrite it is replaced, unless it is the source itself, which is then left as it is.
// A target the copy created is removed again when the copy fails halfway.
FileError CopyFileTo(const QString& source, const QString& target, bool overwrite);

// The defect's attachment folder, created when missing; a folder that cannot be had fails the
// contract "failed to create attachment folder".
QString MakeAttachmentFolder(const QString& databasePath, qint32 defectId);

// Copies a file into the folder under its own name. When that name is taken the user chooses
// another path (the taken one proposed, overwriting only after asking); a copy that still fails
// is reported with msg::CopyFailed and the system's text. Returns the error that remained.
FileError CopyIntoAttachmentFolder(const QString& source, const QString& folder);

// The "&Add..." command: asks for a file, makes the folder and copies the file into it.
// False when the user cancelled the choice.
bool AddAttachment(const QString& databasePath, qint32 defectId);

// Files dropped on the attachments page: each is copied into the folder as "&Add..." does,
// the name question asked per file. Returns how many were copied.
int AddDroppedAttachments(const QString& databasePath, qint32 defectId, const QStringList& files);

// Creates a new, empty file in the folder for a picture taken at the moment given:
// "screenshot-2026-12-15_14-03-07.png", or with "-2", "-3", ... before the extension while the
// name is taken. An existing file is never opened. On success the file is open for writing.
FileError CreateScreenshotFile(const QString& folder, const QDateTime& moment, QFile& file);

} // namespace quil
