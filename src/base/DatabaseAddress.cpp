#include "DatabaseAddress.h"

namespace quil {

bool IsServerAddress(const QString& address) {
    return address.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           address.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

} // namespace quil
