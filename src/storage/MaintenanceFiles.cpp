/*
 * Builds the names of the files beside a database file, and reads or removes the rescue file
 * through which maintenance marks a database as locked. Paths are split at their last forward
 * slash into folder and name, so the rescue, maintenance and staging files share the database's
 * folder. Server addresses skip the rescue file, and their attachment folder comes from elsewhere.
 */
#include "MaintenanceFiles.h"

#include "AttachmentRoots.h"
#include "base/DatabaseAddress.h"
#include "base/MessageIds.h"
#include "base/Messages.h"

#include <QFile>
#include <QThread>
#include <algorithm>

namespace quil {
namespace {

QString Folder(const QString& path) {
    const int separator = path.lastIndexOf(QLatin1Char('/'));
    // The folder keeps its trailing slash, and a bare name has no folder: "/d/bugs.quil" gives
    // "/d/".
    return separator < 0 ? QString() : path.left(separator + 1);
}

QString Name(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

const QString kStagingMark = QStringLiteral(".new-");
const QString kStagingRandom = QStringLiteral("XXXXXX");
const QString kJournal = QStringLiteral("-journal");

constexpr int kDeleteAttempts = 25;
constexpr unsigned long kDeleteRetryMs = 200;

} // namespace

// For "/d/bugs.quil" this gives "/d/#RESCUE-bugs.quil.txt"; MaintenanceFilePath gives
// "/d/#bugs.quil.mt".
QString RescueFilePath(const QString& databasePath) {
    return Folder(databasePath) + QStringLiteral("#RESCUE-") + Name(databasePath) +
           QStringLiteral(".txt");
}

QString MaintenanceFilePath(const QString& databasePath) {
    return Folder(databasePath) + QStringLiteral("#") + Name(databasePath) + QStringLiteral(".mt");
}

QString StagingFileTemplate(const QString& path) {
    return Folder(path) + QStringLiteral("#") + Name(path) + kStagingMark + kStagingRandom;
}

bool IsStagingFileOf(const QString& databasePath, const QString& fileName) {
    const QString prefix = QStringLiteral("#") + Name(databasePath) + kStagingMark;
    if (!fileName.startsWith(prefix))
        return false;
    // "#bugs.quil.new-a1B2c3-journal" passes for "/d/bugs.quil"; a suffix that is not six ASCII
    // letters or digits does not.
    QString random = fileName.mid(prefix.size());
    if (random.endsWith(kJournal))
        random.chop(kJournal.size());
    return random.size() == kStagingRandom.size() &&
           std::all_of(random.begin(), random.end(),
                       [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); });
}

QString AttachmentRootPath(const QString& databasePath) {
    // A server database has nothing beside it: its folder is a setting.
    if (IsServerAddress(databasePath))
        return ServerAttachmentRoot(databasePath);
    QString root = databasePath;
    // The extension test ignores case: "bugs.Quil" gives "bugs.attach", while "bugs.db" gives
    // "bugs.db.attach".
    if (root.right(5).toUpper() == QStringLiteral(".QUIL"))
        root.chop(5);
    return root + QStringLiteral(".attach");
}

QString ShortenPathForMessage(const QString& path) {
    constexpr int kLimit = 30;
    const int lastSeparator = path.lastIndexOf(QLatin1Char('/'));
    // With the last separator at index 40, excess is 14: the 14 characters from index 13 become
    // "...", which leaves the folder with its separator 30 characters long. An excess of 3 or less
    // would not shorten the path.
    const int excess = lastSeparator + 4 - kLimit;
    if (excess <= 3)
        return path;
    QString shortened = path;
    shortened.replace(13, excess, QStringLiteral("..."));
    return shortened;
}

bool ReadRescueFirstLine(const QString& databasePath, QString& firstLine) {
    QFile rescue(RescueFilePath(databasePath));
    if (!rescue.open(QIODevice::ReadOnly)) {
        firstLine.clear();
        return false;
    }
    QByteArray line = rescue.readLine();
    // Strips a trailing newline, then a carriage return, so lines ending either way come out bare.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    firstLine = line.isEmpty() ? QStringLiteral("unknown") : QString::fromUtf8(line);
    return true;
}

bool DeleteRescueFile(const QString& databasePath) {
    const QString rescuePath = RescueFilePath(databasePath);
    // Up to 25 tries, with a 200 ms sleep after each failure, about five seconds in all; a file
    // already gone counts as deleted.
    for (int attempt = 0; attempt < kDeleteAttempts; ++attempt) {
        if (QFile::remove(rescuePath) || !QFile::exists(rescuePath))
            return true;
        QThread::msleep(kDeleteRetryMs);
    }
    return false;
}

bool IsLockedForMaintenance(const QString& databasePath, QString& lockMessage) {
    QString firstLine;
    // A server database has no rescue file: the server engine reports its own maintenance
    // lock when it opens.
    if (IsServerAddress(databasePath) || !ReadRescueFirstLine(databasePath, firstLine)) {
        lockMessage.clear();
        return false;
    }
    lockMessage = FormatMessage(msg::LockedSeeRescueFile, firstLine,
                                ShortenPathForMessage(RescueFilePath(databasePath)));
    return true;
}

} // namespace quil
