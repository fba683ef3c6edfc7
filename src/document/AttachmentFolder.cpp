#include "AttachmentFolder.h"

#include "base/ContextTrace.h"
#include "base/DatabaseAddress.h"
#include "base/Result.h"
#include "storage/MaintenanceFiles.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>

namespace quil {
namespace {

QString FolderPath(const QString& databasePath, qint32 defectId) {
    return AttachmentRootPath(databasePath) +
           QStringLiteral("/%1").arg(defectId, 10, 10, QChar(u'0'));
}

void MakeFolder(const QString& path, const char* context) {
    ContextGuard guard(context);
    CBResult made = QDir().mkdir(path);
    made.Check();
}

} // namespace

QString DefectAttachmentFolder(const QString& databasePath, qint32 defectId, bool create) {
    // A server database has no folder beside it; the one its attachments live in is a setting
    // that is not read yet, and a folder named after the address would land in the working
    // folder.
    if (IsServerAddress(databasePath)) {
        if (create) {
            ContextGuard guard("creating root attachment directory of a server database");
            errno = ENOENT;
            CBResult made = false;
            made.Check();
        }
        return QString();
    }
    const QString folder = FolderPath(databasePath, defectId);
    if (QFileInfo(folder).isDir())
        return folder;
    if (!create)
        return QString();
    const QString root = AttachmentRootPath(databasePath);
    if (!QFileInfo(root).isDir())
        MakeFolder(root, "creating root attachment directory");
    MakeFolder(folder, "creating defect attachment directory");
    return folder;
}

bool RemoveDefectAttachmentFolder(const QString& databasePath, qint32 defectId) {
    const QString folder = DefectAttachmentFolder(databasePath, defectId, false);
    return folder.isEmpty() || QDir(folder).removeRecursively();
}

} // namespace quil
