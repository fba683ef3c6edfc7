#include "ServerDialect.h"

namespace quil::db {

QString TranslateForServer(const QString& sql) {
    QString out;
    int n = 0;
    for (QChar c : sql) {
        if (c == QLatin1Char('?'))
            out += QStringLiteral("$%1").arg(++n);
        else
            out += c;
    }
    return out;
}

} // namespace quil::db
