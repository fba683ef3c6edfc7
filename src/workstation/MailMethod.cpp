#include "MailMethod.h"

namespace quil::mail_method {

QString DisplayName(int method) {
    switch (method) {
    case SystemMail:
        return QStringLiteral("System mail");
    case ExternalTool:
        return QStringLiteral("ext. Tool");
    case NoMail:
        return QStringLiteral("no mail");
    default:
        return QString();
    }
}

} // namespace quil::mail_method
