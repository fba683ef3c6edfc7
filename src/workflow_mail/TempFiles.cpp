/*
 * Builds names per process: number 7 in process 255 gives "<private folder>/id_7_QLff".
 */
#include "TempFiles.h"

#include <QCoreApplication>

namespace quil {

QString TempFileBase(long number) {
    return PrivateTempFolder() +
           QStringLiteral("/id_%1_QL%2").arg(number).arg(QCoreApplication::applicationPid(), 0, 16);
}

} // namespace quil
