/*
 * Ties a database path and a defect id, which may be absent, to the attachment functions for one
 * defect. Read-only calls go through Folder, which gives an empty path when no folder may exist,
 * and then they do nothing. Calls that make or fill the folder go through DefectId, whose
 * precondition raises check::precondition_violated unless CanHaveFolder holds.
 */
#include "DefectAttachments.h"

#include "AttachmentFiles.h"
#include "AttachmentFolder.h"
#include "base/Check.h"
#include "base/DatabaseAddress.h"

#include <QFile>
#include <cerrno>

namespace quil {

DefectAttachments::DefectAttachments(QString databasePath, std::optional<qint32> defectId)
    : databasePath_(std::move(databasePath)), defectId_(defectId) {}

// The checks short-circuit, so HasAttachmentRoot is asked only when there is a defect and a path.
bool DefectAttachments::CanHaveFolder() const {
    // None may be made beside no database, nor for a server database whose folder is not set.
    return defectId_ && !databasePath_.isEmpty() && HasAttachmentRoot(databasePath_);
}

bool DefectAttachments::LacksServerFolder() const {
    return defectId_ && IsServerAddress(databasePath_) && !HasAttachmentRoot(databasePath_);
}

// create is false, so this never makes a folder. It is empty also when the folder does not exist
// yet.
QString DefectAttachments::Folder() const {
    return CanHaveFolder() ? DefectAttachmentFolder(databasePath_, *defectId_, false) : QString();
}

// CreateFolder, AddChosenFile, AddFiles and AddPicture all pass through here and raise for a
// defect without a folder root.
qint32 DefectAttachments::DefectId() const {
    check::precondition(CanHaveFolder(), "attachments of a defect that may have a folder");
    return *defectId_;
}

void DefectAttachments::CreateFolder() const {
    DefectAttachmentFolder(databasePath_, DefectId(), true);
}

bool DefectAttachments::AddChosenFile() const {
    return AddAttachment(databasePath_, DefectId());
}

int DefectAttachments::AddFiles(const QStringList& files) const {
    return AddDroppedAttachments(databasePath_, DefectId(), files);
}

bool DefectAttachments::AddPicture(const QByteArray& png, const QDateTime& moment) const {
    QFile file;
    FileError error =
        CreateScreenshotFile(MakeAttachmentFolder(databasePath_, DefectId()), moment, file);
    if (!error.Failed()) {
        // A short write or a failed flush becomes EIO with the file's own error text.
        if (file.write(png) != png.size() || !file.flush())
            error = {EIO, file.errorString()};
        // Closing can still report a write error. It is checked only when no earlier error is
        // kept, so the first cause wins.
        file.close();
        if (!error.Failed() && file.error() != QFileDevice::NoError)
            error = {EIO, file.errorString()};
        // Half a picture is no attachment.
        if (error.Failed())
            file.remove();
    }
    // This also reports a failure of CreateScreenshotFile, which wrote nothing.
    if (error.Failed())
        ShowCopyFailure(error);
    return !error.Failed();
}

FileError DefectAttachments::Rename(const QString& name, const QString& newName) const {
    const QString folder = Folder();
    // Without the folder a name would be taken from the root of the file system.
    if (folder.isEmpty())
        return {ENOENT, QStringLiteral("The defect's folder is no longer there.")};
    return RenameAttachment(folder, name, newName);
}

int DefectAttachments::Trash(const QStringList& names) const {
    const QString folder = Folder();
    // Without a folder nothing is asked and 0 is returned.
    return folder.isEmpty() ? 0 : TrashAttachments(folder, names);
}

} // namespace quil
