#include "Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <unistd.h>

namespace quil {
namespace {

// The path with its symbolic links resolved where it exists, else just cleaned.
QString Resolved(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

// The desktop's trash falls back to the current folder when the data folder is missing, where
// the next clean-up of that folder deletes what it moved there.
void EnsureDataFolder() {
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || QFileInfo(dataHome).isDir())
        return;
    if (QDir().mkpath(dataHome))
        QFile::setPermissions(dataHome, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The trash's description of an item: info/NAME.trashinfo beside the files folder.
QString TrashInfoPath(const QString& trashedPath) {
    const QFileInfo item(trashedPath);
    return QFileInfo(item.absolutePath()).absolutePath() + QStringLiteral("/info/") +
           item.fileName() + QStringLiteral(".trashinfo");
}

} // namespace

QString HomeTrashPath() {
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return dataHome.isEmpty() ? QString() : dataHome + QStringLiteral("/Trash");
}

bool IsInFindableTrash(const QString& trashedPath, const QString& homeTrash,
                       const QString& volumeRoot, unsigned userId) {
    if (trashedPath.isEmpty() || QDir::isRelativePath(trashedPath))
        return false;
    const QString folder = QFileInfo(QDir::cleanPath(trashedPath)).path();
    const QString user = QString::number(userId);
    QStringList trashes;
    if (!homeTrash.isEmpty() && QDir::isAbsolutePath(homeTrash))
        trashes << homeTrash;
    if (!volumeRoot.isEmpty() && QDir::isAbsolutePath(volumeRoot)) {
        QString top = QDir::cleanPath(volumeRoot);
        if (!top.endsWith(QLatin1Char('/')))
            top += QLatin1Char('/');
        trashes << top + QStringLiteral(".Trash-") + user << top + QStringLiteral(".Trash/") + user;
    }
    // Only an item right inside the files folder is one the trash lists.
    for (const QString& trash : trashes) {
        if (folder == QDir::cleanPath(trash + QStringLiteral("/files")))
            return true;
    }
    return false;
}

bool MoveToTrash(const QString& path, QString* trashedPath) {
    if (trashedPath)
        trashedPath->clear();
    const QFileInfo item(path);
    if (!item.exists())
        return false;
    const QString original = item.absoluteFilePath();
    const QString volumeRoot = QStorageInfo(original).rootPath();
    EnsureDataFolder();

    QString where;
    if (!QFile::moveToTrash(original, &where))
        return false;
    const QFileInfo moved(where);
    const QString absolute = Resolved(moved.absolutePath()) + QLatin1Char('/') + moved.fileName();
    if (IsInFindableTrash(absolute, Resolved(HomeTrashPath()), Resolved(volumeRoot),
                          unsigned(::getuid()))) {
        if (trashedPath)
            *trashedPath = absolute;
        return true;
    }
    // Somewhere nobody would look for it: back where it was. Should even that fail, the caller
    // learns where the item is.
    if (!PutBackFromTrash(absolute, original) && trashedPath)
        *trashedPath = absolute;
    return false;
}

bool PutBackFromTrash(const QString& trashedPath, const QString& originalPath) {
    if (QFileInfo::exists(originalPath) || !QDir().rename(trashedPath, originalPath))
        return false;
    QFile::remove(TrashInfoPath(trashedPath));
    return true;
}

} // namespace quil
