#pragma once

#include <QString>
#include <QTextStream>

namespace quil {

// quillon-admin migrate FILE URI: copies a team's database file into an empty server
// database and says where the attachments go. 0 when copied, 1 when refused or failed.
int MigrateToServer(const QString& file, const QString& address, QTextStream& out,
                    QTextStream& err);

} // namespace quil
