/*
 * Copies a database file into a server database for the migrate command. It refuses operands given
 * the wrong way round or a file that does not exist. It then reports the rows copied for each
 * table and where the attachment folder stays. The source file is left as it was.
 */
#include "admin/AdminMigrate.h"

#include "base/DatabaseAddress.h"
#include "base/ErrorRecord.h"
#include "storage/MaintenanceFiles.h"
#include "storage/ServerDatabase.h"

#include <QDir>
#include <QFileInfo>

namespace quil {

int MigrateToServer(const QString& file, const QString& address, QTextStream& out,
                    QTextStream& err) {
    // Both wrong cases get the same line: a server given as the source, or a file given as the
    // target. The exit status is 1, not the usage status 2.
    if (IsServerAddress(file) || !IsServerAddress(address)) {
        err << "migrate copies a database file to a server: quillon-admin migrate FILE "
               "postgresql://...\n";
        return 1;
    }
    const QString path = QFileInfo(file).absoluteFilePath();
    if (!QFileInfo(path).isFile()) {
        err << "The database file does not exist: " << path << '\n';
        return 1;
    }
    std::vector<TableRows> copied;
    if (Failed(MigrateFileToServer(path, address, copied))) {
        // The error record is printed if the copy left one; otherwise a generic text is printed.
        const std::optional<ErrorRecord> record = TakeLastErrorRecord();
        err << "Nothing was copied: "
            << (record ? record->description : QStringLiteral("the copy failed")) << '\n';
        return 1;
    }
    for (const TableRows& table : copied)
        out << table.table << ": " << table.rows << " rows\n";
    out << "Copied " << path << " to the server; the file is unchanged.\n";
    // The attachments are not copied; whether their folder exists only decides which note is
    // printed.
    const QString attachments = AttachmentRootPath(path);
    if (QFileInfo(attachments).isDir())
        out << "The attachments stay in " << QDir::toNativeSeparators(attachments)
            << ": put that folder where every workstation can reach it and set its path as the "
               "attachment folder in Options (Global), or per workstation in Options (Other).\n";
    else
        out << "The file had no attachment folder.\n";
    return 0;
}

} // namespace quil
