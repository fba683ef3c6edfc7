#pragma once

#include "AttachmentCopy.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace quil {

// The attachments of the defect the attachments page shows: whether it may have a folder, the
// folder itself, and what the page does with its files. Contents and names come as values;
// whatever asks or tells the user goes through the prompt.
class DefectAttachments {
public:
    // Without a defect there is no folder, and nothing may be made.
    DefectAttachments(QString databasePath, std::optional<qint32> defectId);

    // A defect of a database that has a root for attachments: a file always, a server database
    // once its folder is set.
    bool CanHaveFolder() const;
    // A defect of a server database that has no folder set: the user is to learn where to set
    // one.
    bool LacksServerFolder() const;
    // The defect's folder; empty while it has none.
    QString Folder() const;

    // "Create": makes the folder.
    void CreateFolder() const;
    // "&Add...": asks for a file and copies it into the folder, made when missing. False when
    // the user cancelled the choice.
    bool AddChosenFile() const;
    // Files dropped on the page, each copied as "&Add..." does; returns how many were copied.
    int AddFiles(const QStringList& files) const;
    // A picture, already encoded as PNG, as a new file named by the moment it was pasted
    // (see CreateScreenshotFile), the folder made when missing. A failure is reported with
    // msg::CopyFailed and leaves no file behind; false then.
    bool AddPicture(const QByteArray& png, const QDateTime& moment) const;
    // Names the folder's item `name` anew (see RenameAttachment).
    FileError Rename(const QString& name, const QString& newName) const;
    // Sends the folder's named items to the trash after asking (see TrashAttachments); returns
    // how many went.
    int Trash(const QStringList& names) const;

private:
    qint32 DefectId() const;

    QString databasePath_;
    std::optional<qint32> defectId_;
};

} // namespace quil
