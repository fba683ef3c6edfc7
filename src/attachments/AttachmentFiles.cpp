/*
 * Checks names for the files of a defect's folder, renames one of them without replacing anything,
 * and sends a batch of them to the desktop's trash. RenameAttachment first runs both names through
 * RefusedAttachmentName, so neither name can point outside the folder. It then tries a rename that
 * refuses to replace the target. Only when the target is the same file under another case does it
 * do a plain rename. TrashAttachments asks once, then checks each name on its own and gathers
 * every failure into one warning.
 */
#include "AttachmentFiles.h"

#include "base/UserPrompt.h"
#include "storage/Trash.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace quil {
namespace {

QString Quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Renames without ever replacing what is at the target. The kernel does that in one step;
// a file system that cannot (some network shares) gets a look first.
int RenameWithoutReplacing(const QByteArray& from, const QByteArray& to) {
    // With RENAME_NOREPLACE the kernel fails with EEXIST when the target exists, with no gap
    // between the check and the rename.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only "not supported" errors lead to the lookup; anything else, EEXIST included, is returned
    // as it is.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    // lstat does not follow links, so a link at the target counts as taken, even one that points
    // nowhere.
    struct stat target {};
    if (::lstat(to.constData(), &target) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// Whether two paths name one item: a name that differs only in case on a share that ignores
// case is the file itself, not another one in the way.
bool SameItem(const QByteArray& first, const QByteArray& second) {
    struct stat one {};
    struct stat other {};
    // Both paths must exist and share device and inode; a missing path gives false.
    return ::lstat(first.constData(), &one) == 0 && ::lstat(second.constData(), &other) == 0 &&
           one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

} // namespace

// The checks run in this order, so an empty name is reported as empty, and "a/b" as holding "/";
// an empty result means the name is accepted.
QString RefusedAttachmentName(const QString& name) {
    if (name.isEmpty())
        return QStringLiteral("A file needs a name.");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("%1 names a folder, not a file.").arg(Quoted(name));
    if (name.contains(QLatin1Char('/')))
        return QStringLiteral("A name cannot hold \"/\": the file would leave the defect's "
                              "folder.");
    if (name.contains(QChar(0)))
        return QStringLiteral("A name cannot hold a NUL character.");
    return QString();
}

FileError RenameAttachment(const QString& folder, const QString& name, const QString& newName) {
    // The old name is checked as well, so neither side of the rename can reach outside the folder.
    for (const QString& part : {name, newName}) {
        const QString refused = RefusedAttachmentName(part);
        if (!refused.isEmpty())
            return {EINVAL, refused};
    }
    // Equal names give success only after both have passed the checks, and the disk is not
    // touched.
    if (name == newName)
        return {};
    const QByteArray from = QFile::encodeName(folder + QLatin1Char('/') + name);
    const QByteArray to = QFile::encodeName(folder + QLatin1Char('/') + newName);
    // For example, "Report.txt" to "report.txt" on a share that ignores case gives EEXIST, because
    // the target is the file itself; SameItem sees the same inode, and the plain rename below
    // changes only the case.
    int error = RenameWithoutReplacing(from, to);
    if (error == EEXIST && SameItem(from, to))
        error = ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
    // Still EEXIST here means a different item holds the new name.
    if (error == EEXIST)
        return {error, QStringLiteral("%1 already exists in the defect's folder; choose another "
                                      "name.")
                           .arg(Quoted(newName))};
    // Any other errno is shown with the system's text for it.
    if (error != 0)
        return {error, QStringLiteral("Could not rename %1 to %2: %3")
                           .arg(Quoted(name), Quoted(newName),
                                QString::fromLocal8Bit(std::strerror(error)))};
    return {};
}

// An empty list returns 0 without asking anything.
int TrashAttachments(const QString& folder, const QStringList& names) {
    if (names.isEmpty())
        return 0;
    // One item is named in the question; several are only counted.
    const QString question =
        names.size() == 1 ? QStringLiteral("Move %1 to the trash?").arg(Quoted(names.front()))
                          : QStringLiteral("Move these %1 items to the trash?").arg(names.size());
    // Any answer but Yes moves nothing and returns 0.
    if (Prompt().MessageBox(question, mb::YesNo | mb::IconQuestion) != answer::Yes)
        return 0;

    int moved = 0;
    QStringList failures;
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        // Each name is checked again here, so a name holding "/" or "." is reported as a failure
        // and never reaches the trash.
        if (!RefusedAttachmentName(name).isEmpty())
            failures << name + QStringLiteral(": not a file of the defect's folder");
        else if (!QFileInfo::exists(path))
            failures << name + QStringLiteral(": it is no longer there");
        else if (!MoveToTrash(path))
            failures << name + QStringLiteral(": the desktop's trash did not take it");
        else
            ++moved;
    }
    // The warning comes once, after the loop, and the return value counts only the items that
    // moved.
    if (!failures.isEmpty())
        Prompt().MessageBox(QStringLiteral("These could not be moved to the trash; nothing was "
                                           "deleted:\n") +
                                failures.join(QLatin1Char('\n')),
                            mb::Ok | mb::IconWarning);
    return moved;
}

} // namespace quil
