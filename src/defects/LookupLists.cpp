/*
 * Loads the six lookup tables from the database into LookupLists and turns stored ids into display
 * text. ReadList runs one query per table and replaces the held list only after that query opened,
 * so a failing table keeps its old entries. Each lambda maps result columns to entry fields by
 * position, which is why the column order in each SQL text matters. The lookups scan a list in
 * order and return the first entry with the id. The LookupText overloads fall back to
 * MissingLookupText when no entry carries the id.
 */
#include "LookupLists.h"

#include "base/ErrorRecord.h"
#include "storage/DbQuery.h"

namespace quil {
namespace {

// Runs the list's query; only when it opened is the list replaced, row by row.
template <typename Entry, typename MakeEntry>
void ReadList(std::vector<Entry>& list, db::Session& session, const QString& sql,
              MakeEntry makeEntry) {
    db::Query query;
    // A query that fails to open leaves the list untouched, and its error record is cleared, so
    // nothing is reported.
    if (Failed(query.Open(session, sql))) {
        ClearLastErrorRecord();
        return;
    }
    std::vector<Entry> rows;
    // The first step that returns anything but Ok ends the read. The rows gathered up to then
    // still replace the list.
    while (query.MoveNext() == hr::Ok)
        rows.push_back(makeEntry(query));
    // Clears whatever the last step left as the thread's error record, so reading the lists
    // reports nothing.
    ClearLastErrorRecord();
    list = std::move(rows);
}

qint32 Int(const db::Query& query, int column) {
    // The value is read as 64 bits and narrowed to qint32.
    return qint32(query.Value(column).toLongLong());
}

QString Text(const db::Query& query, int column) {
    return query.Value(column).toString();
}

template <typename Entry> const Entry* FindById(const std::vector<Entry>& list, qint32 id) {
    for (const Entry& entry : list)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

} // namespace

void ReadLookupLists(LookupLists& lists, const std::function<db::Session&()>& session) {
    // The session callback is called again for each list instead of once for all six.
    ReadList(lists.statuses, session(),
             QStringLiteral("SELECT status_id, status, sys_sortorder, statusdescription FROM "
                            "status ORDER BY sys_sortorder"),
             [](const db::Query& q) {
                 return StatusEntry{Int(q, 0), Text(q, 1), Int(q, 2), Text(q, 3)};
             });
    ReadList(lists.transitions, session(),
             QStringLiteral("SELECT fromStatus, toStatus, sys_sortorder, commentWordsRequired "
                            "FROM statustransitions ORDER BY sys_sortorder"),
             [](const db::Query& q) {
                 return StatusTransition{Int(q, 0), Int(q, 1), Int(q, 2), Int(q, 3)};
             });
    ReadList(lists.components, session(),
             QStringLiteral("Select component_id, component from component order by sys_sortorder"),
             [](const db::Query& q) {
                 // Column 1 holds the name and column 0 the id, in the entry's field order.
                 return ComponentEntry{Text(q, 1), Int(q, 0)};
             });
    ReadList(lists.severities, session(),
             QStringLiteral("select severity_id, severity from severity order by sys_sortorder"),
             [](const db::Query& q) {
                 return SeverityEntry{Text(q, 1), Int(q, 0)};
             });
    ReadList(lists.stakeholders, session(),
             QStringLiteral("SELECT stakeholder_id, email, displayname, loginname FROM "
                            "stakeholder ORDER BY sys_sortorder"),
             [](const db::Query& q) {
                 // The columns are taken in the entry's field order: displayname, email,
                 // loginname, then the id.
                 return StakeholderEntry{Text(q, 2), Text(q, 1), Text(q, 3), Int(q, 0)};
             });
    ReadList(lists.priorities, session(),
             QStringLiteral("select priority_id, priority from priority order by sys_sortorder"),
             [](const db::Query& q) {
                 return PriorityEntry{Text(q, 1), Int(q, 0)};
             });
}

QString StakeholderDisplayName(const StakeholderEntry& entry) {
    // For example, an entry with no display name but a login name shows the login name; one with
    // neither shows its e-mail address.
    if (!entry.displayName.isEmpty())
        return entry.displayName;
    if (!entry.loginName.isEmpty())
        return entry.loginName;
    return entry.email;
}

QString MissingLookupText(qint32 id) {
    // Id 42 gives "-- 42 --".
    return QStringLiteral("-- %1 --").arg(id);
}

QString LookupText(const std::vector<StatusEntry>& list, qint32 id) {
    const StatusEntry* entry = FindById(list, id);
    return entry ? entry->name : MissingLookupText(id);
}

QString LookupText(const std::vector<StakeholderEntry>& list, qint32 id) {
    const StakeholderEntry* entry = FindById(list, id);
    return entry ? StakeholderDisplayName(*entry) : MissingLookupText(id);
}

// Components, severities and priorities all share NamedEntry, so this one overload serves all
// three.
QString LookupText(const std::vector<NamedEntry>& list, qint32 id) {
    const NamedEntry* entry = FindById(list, id);
    return entry ? entry->name : MissingLookupText(id);
}

const StatusEntry* FindStatus(const LookupLists& lists, qint32 id) {
    return FindById(lists.statuses, id);
}

const StakeholderEntry* FindStakeholder(const LookupLists& lists, qint32 id) {
    return FindById(lists.stakeholders, id);
}

} // namespace quil
