#include "AttachmentFolder.h"

#include "base/ContextTrace.h"
#include "base/DatabaseAddress.h"
#include "base/Result.h"
#include "storage/MaintenanceFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace quil {
namespace {

void MakeFolder(const QString& path, const char* context) {
    ContextGuard guard(context);
    CBResult made = QDir().mkdir(path);
    made.Check();
}

// Raises "no such folder" under the context, as a failed creation would.
void FailMissing(const char* context) {
    ContextGuard guard(context);
    errno = ENOENT;
    CBResult found = false;
    found.Check();
}

// Anybody who writes the share may put a link where the attachment root or a defect's folder
// belongs, so that copies land in, or mails and deletions take from, a folder outside the
// attachments. Such a folder counts as missing, and is never made or filled.
bool IsLink(const QString& path) {
    return QFileInfo(path).isSymLink();
}

void RefuseLink(const char* context) {
    ContextGuard guard(context);
    errno = ELOOP;
    CBResult notALink = false;
    notALink.Check();
}

QString FolderOfDefect(const QString& root, qint32 defectId) {
    return root + QStringLiteral("/%1").arg(defectId, 10, 10, QChar(u'0'));
}

} // namespace

QString DefectAttachmentFolder(const QString& databasePath, qint32 defectId, bool create) {
    // For a server database the root is a setting, empty while none is set: a folder named
    // after the address would land in the working folder.
    const QString root = AttachmentRootPath(databasePath);
    if (root.isEmpty()) {
        if (create)
            FailMissing("creating root attachment directory of a server database");
        return QString();
    }
    const QString folder = FolderOfDefect(root, defectId);
    if (IsLink(root) || IsLink(folder)) {
        if (create)
            RefuseLink("using an attachment folder that is a symbolic link, which Quillon "
                       "does not follow");
        return QString();
    }
    if (QFileInfo(folder).isDir())
        return folder;
    if (!create)
        return QString();
    if (!QFileInfo(root).isDir()) {
        // A server database's folder is a share that is set, never made: where it is not
        // mounted, a new local folder at its place would hide the attachments from everybody.
        if (IsServerAddress(databasePath))
            FailMissing("finding the attachment folder of a server database");
        MakeFolder(root, "creating root attachment directory");
    }
    MakeFolder(folder, "creating defect attachment directory");
    return folder;
}

bool HasAttachmentRoot(const QString& databasePath) {
    return !AttachmentRootPath(databasePath).isEmpty();
}

bool RemoveDefectAttachmentFolder(const QString& databasePath, qint32 defectId) {
    const QString root = AttachmentRootPath(databasePath);
    // Under a linked root nothing is the database's own to delete.
    if (root.isEmpty() || IsLink(root))
        return true;
    const QString folder = FolderOfDefect(root, defectId);
    // A link where the defect's folder belongs goes with the defect, never the files it points
    // to. Links further down are removed as links too.
    if (IsLink(folder))
        return QFile::remove(folder);
    if (!QFileInfo(folder).isDir())
        return true;
    return QDir(folder).removeRecursively();
}

} // namespace quil
