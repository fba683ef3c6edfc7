/*
 * Builds the comma-separated recipient list for a mail sent by hand about one defect. It takes the
 * send dialog's three choices and looks up each chosen stakeholder's e-mail address in the lookup
 * lists.
 */
#include "ManualRecipients.h"

#include "defects/DefectRecord.h"
#include "defects/LookupLists.h"
#include "workstation/LocalSettings.h"

#include <QStringList>

namespace quil {
namespace {

QString AddressOf(const LookupLists& lookups, qint32 stakeholderId) {
    const StakeholderEntry* entry = FindStakeholder(lookups, stakeholderId);
    return entry ? entry->email : QString();
}

} // namespace

QString ManualRecipients(const SendDialogHistory& choice, const LookupLists& lookups,
                         const DefectRecord& defect) {
    QStringList parts;
    if (choice.extra)
        parts << choice.address;
    if (choice.from)
        parts << AddressOf(lookups, defect.FromID);
    if (choice.to)
        parts << AddressOf(lookups, defect.ToID);
    // Drops every empty part: an unknown stakeholder, one without an address, or an empty extra
    // address.
    parts.removeAll(QString());
    return parts.join(QLatin1Char(','));
}

} // namespace quil
