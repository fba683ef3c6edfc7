#include "MaintenanceFiles.h"

#include "base/Messages.h"

#include <QFile>
#include <QFileInfo>

namespace quil {
namespace {

QString Folder(const QString& path) {
    const int separator = path.lastIndexOf(QLatin1Char('/'));
    return separator < 0 ? QString() : path.left(separator + 1);
}

QString Name(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

QString RescueFilePath(const QString& databasePath) {
    return Folder(databasePath) + QStringLiteral("#RESCUE-") + Name(databasePath) +
           QStringLiteral(".txt");
}

QString MaintenanceFilePath(const QString& databasePath) {
    return Folder(databasePath) + QStringLiteral("#") + Name(databasePath) + QStringLiteral(".mt");
}

QString AttachmentRootPath(const QString& databasePath) {
    QString root = databasePath;
    if (root.right(5).toUpper() == QStringLiteral(".QUIL"))
        root.chop(5);
    return root + QStringLiteral(".attach");
}

QString ShortenPathForMessage(const QString& path) {
    constexpr int kLimit = 30;
    const int lastSeparator = path.lastIndexOf(QLatin1Char('/'));
    const int excess = lastSeparator + 4 - kLimit;
    if (excess <= 3)
        return path;
    QString shortened = path;
    shortened.replace(13, excess, QStringLiteral("..."));
    return shortened;
}

bool IsLockedForMaintenance(const QString& databasePath, QString& lockMessage) {
    const QString rescuePath = RescueFilePath(databasePath);
    QFile rescue(rescuePath);
    if (!rescue.open(QIODevice::ReadOnly)) {
        lockMessage.clear();
        return false;
    }
    QByteArray line = rescue.readLine();
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    const QString reason = line.isEmpty() ? QStringLiteral("unknown") : QString::fromUtf8(line);
    lockMessage = FormatMessage(161, reason, ShortenPathForMessage(rescuePath));
    return true;
}

} // namespace quil
