#include "admin/AdminRecover.h"

#include "base/DatabaseAddress.h"
#include "storage/MaintenanceRecovery.h"

#include <QFileInfo>

namespace quil {

int RecoverDatabase(const QString& path, QTextStream& out, QTextStream& err) {
    // The server's transactions make its maintenance whole or nothing: nothing is ever left
    // half done, and there are no files to look for.
    if (IsServerAddress(path)) {
        err << "A server database has no interrupted maintenance to recover: "
            << DisplayAddress(path) << '\n';
        return 1;
    }
    const RecoveryResult result = RecoverInterruptedMaintenance(QFileInfo(path).absoluteFilePath());
    if (result.outcome == RecoveryOutcome::Restored) {
        out << result.message << '\n';
        return 0;
    }
    err << result.message << '\n';
    return 1;
}

void DescribeMaintenanceLock(const QString& path, const QString& lockMessage, QTextStream& out) {
    if (!FindInterruptedMaintenance(path)) {
        out << "locked for maintenance: yes\n" << lockMessage << '\n';
        return;
    }
    out << "maintenance interrupted: yes\n"
        << lockMessage << '\n'
        << "Nobody holds its lock any more. Once you are sure that no other computer is still "
           "working on it, \"quillon-admin recover "
        << path << "\" restores the database.\n";
}

} // namespace quil
