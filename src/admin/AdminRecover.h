#pragma once

#include <QString>
#include <QTextStream>

namespace quil {

// quillon-admin recover FILE: undoes an interrupted maintenance without asking. Returns 0 when
// the database was restored, 1 when there was nothing to do or the restore was refused.
int RecoverDatabase(const QString& path, QTextStream& out, QTextStream& err);

// The info lines of a database locked for maintenance: "maintenance interrupted" when nobody
// holds the lock any more, "locked for maintenance" while somebody does.
void DescribeMaintenanceLock(const QString& path, const QString& lockMessage, QTextStream& out);

} // namespace quil
