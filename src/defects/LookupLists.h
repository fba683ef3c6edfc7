#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace quil {

namespace db {
class Session;
}

struct StatusEntry {
    qint32 id = 0;
    QString name;
    qint32 sortOrder = 0;
    QString description;
};

struct StatusTransition {
    qint32 fromStatus = 0;
    qint32 toStatus = 0;
    qint32 sortOrder = 0;
    qint32 commentWordsRequired = 0;
};

struct NamedEntry {
    QString name;
    qint32 id = 0;
};
using ComponentEntry = NamedEntry;
using SeverityEntry = NamedEntry;
using PriorityEntry = NamedEntry;

struct StakeholderEntry {
    QString displayName;
    QString email;
    QString loginName;
    qint32 id = 0;
};

// The tables that turn the ids stored in a defect into names, each in sys_sortorder order.
struct LookupLists {
    std::vector<StatusEntry> statuses;
    std::vector<StatusTransition> transitions;
    std::vector<ComponentEntry> components;
    std::vector<StakeholderEntry> stakeholders;
    std::vector<SeverityEntry> severities;
    std::vector<PriorityEntry> priorities;
};

// Reads the six lists in their order. A list whose query fails keeps what it held; nothing is
// reported. The session is obtained anew for each list, as every access of the document does.
void ReadLookupLists(LookupLists& lists, const std::function<db::Session&()>& session);

// The display name, else the login name, else the e-mail address.
QString StakeholderDisplayName(const StakeholderEntry& entry);

// "-- %d --" for an id that no entry carries.
QString MissingLookupText(qint32 id);
QString LookupText(const std::vector<StatusEntry>& list, qint32 id);
QString LookupText(const std::vector<StakeholderEntry>& list, qint32 id);
QString LookupText(const std::vector<NamedEntry>& list, qint32 id);

// The first entry with the id, or nothing.
const StatusEntry* FindStatus(const LookupLists& lists, qint32 id);
const StakeholderEntry* FindStakeholder(const LookupLists& lists, qint32 id);

} // namespace quil
