/*
 * Reads facts about the running process and machine from the system: the effective user's login
 * name, the host name, and the virtual memory size.
 */
#include "SystemInfo.h"

#include <QFile>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace quil {

QString CurrentUserName() {
    // Looks up the effective user, not the real one; when there is no password entry the name is
    // empty.
    const passwd* entry = getpwuid(geteuid());
    return entry && entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

QString ComputerName() {
    return QSysInfo::machineHostName();
}

std::optional<long> VirtualMemoryInUseKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    while (!status.atEnd()) {
        const QByteArray line = status.readLine();
        if (line.startsWith("VmSize:")) {
            bool ok = false;
            // From "VmSize:   523456 kB" the text after the 7-character prefix is trimmed and
            // split, and its first word, 523456, is parsed.
            const long kb = line.mid(7).trimmed().split(' ').value(0).toLong(&ok);
            if (ok)
                return kb;
        }
    }
    // A file without a VmSize line, or with a number that will not parse, gives nothing.
    return std::nullopt;
}

} // namespace quil
