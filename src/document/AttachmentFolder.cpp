#include "AttachmentFolder.h"

#include "base/ContextTrace.h"
#include "base/Result.h"
#include "storage/MaintenanceFiles.h"

#include <QDir>
#include <QFileInfo>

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
