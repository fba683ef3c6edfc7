/*
 * Gives each mail method the name the user reads, and converts between a method and its place in
 * the list a hand-sent mail chooses from; both conversions fall back to the first entry.
 */
#include "MailMethod.h"

#include <algorithm>

namespace quil {

QString DisplayName(MailMethod method) {
    switch (method) {
    case MailMethod::SystemMail:
        return QStringLiteral("System mail");
    case MailMethod::ExternalTool:
        return QStringLiteral("External tool");
    case MailMethod::NoMail:
        return QStringLiteral("no mail");
    case MailMethod::NotConfigured:
        break;
    }
    // Reached for NotConfigured and for a stored number that names no enumerator, so such a value
    // shows as an empty name.
    return QString();
}

MailMethod ManualMailMethodAt(int position) {
    return position >= 0 && position < int(kManualMailMethods.size())
               ? kManualMailMethods[std::size_t(position)]
               : kManualMailMethods.front();
}

int ManualMailMethodPosition(MailMethod method) {
    const auto* found = std::find(kManualMailMethods.begin(), kManualMailMethods.end(), method);
    return found == kManualMailMethods.end() ? 0 : int(found - kManualMailMethods.begin());
}

} // namespace quil
