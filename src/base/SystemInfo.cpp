#include "base/SystemInfo.h"

#include <QFile>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace quil {

QString CurrentUserName() {
    const passwd* entry = getpwuid(geteuid());
    return entry && entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

QString CurrentUserFullName() {
    const passwd* entry = getpwuid(geteuid());
    if (!entry || !entry->pw_gecos)
        return {};
    // The first of the comma-separated fields is the name; the others are rooms and phones.
    return QString::fromLocal8Bit(entry->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
}

QString ComputerName() {
    return QSysInfo::machineHostName();
}

std::optional<long> VirtualMemoryInUseKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    // Files under /proc report a size of 0, so atEnd() holds before anything was read: take the
    // whole text at once.
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("VmSize:")) {
            bool ok = false;
            const long kb = line.mid(7).trimmed().split(' ').value(0).toLong(&ok);
            if (ok)
                return kb;
        }
    }
    return std::nullopt;
}

} // namespace quil
