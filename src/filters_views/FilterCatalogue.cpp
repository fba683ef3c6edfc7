#include "FilterCatalogue.h"

#include "base/ContextTrace.h"
#include "base/ErrorRecord.h"
#include "base/Result.h"
#include "storage/DbQuery.h"

#include <algorithm>

namespace quil {
namespace {

const QString kPublicPrefix = QStringLiteral("::");

// The records of `sql` (columns: name, id, owner; one parameter, the user) as the sorted
// combo box lists them. A query that cannot be run throws CHResult.
std::vector<ComboEntry> ReadEntries(db::Session& session, const QString& sql, qint32 loggedInId) {
    db::Query query;
    CHResult opened = query.Open(session, sql, {loggedInId});
    opened.Check();
    db::Record record({{"name", db::FieldKind::Text},
                       {"id", db::FieldKind::Integer},
                       {"owner", db::FieldKind::Integer}});
    std::vector<ComboEntry> entries;
    HRESULT moved;
    while ((moved = query.MoveNext()) == hr::Ok) {
        CHResult read = query.Read(record);
        read.Check();
        const bool isPublic = record.Integer(2) == 0;
        entries.push_back({isPublic ? kPublicPrefix + record.Text(0) : record.Text(0),
                           qint32(record.Integer(1)), !isPublic});
    }
    CHResult ended = moved;
    ended.Check();
    // The combo box sorts without regard to case; equal texts keep the order read.
    std::stable_sort(entries.begin(), entries.end(), [](const ComboEntry& a, const ComboEntry& b) {
        return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
    });
    return entries;
}

} // namespace

std::vector<ComboEntry> ReadFilterEntries(db::Session& session, qint32 loggedInId) {
    return ReadEntries(session,
                       QStringLiteral("SELECT Filtername AS name, Id AS id, UserId AS owner "
                                      "FROM Filter WHERE UserId=0 OR UserId=?"),
                       loggedInId);
}

std::vector<ComboEntry> ReadViewEntries(db::Session& session, qint32 loggedInId) {
    return ReadEntries(session,
                       QStringLiteral("SELECT Viewname AS name, Id AS id, UserId AS owner "
                                      "FROM Views WHERE UserId=0 OR UserId=?"),
                       loggedInId);
}

LoadedFilter LoadFilter(db::Session& session, qint32 filterId) {
    ContextGuard context("Loading a filter");
    db::Query query;
    CHResult opened = query.Open(
        session, QStringLiteral("SELECT Filtername, Filtertext, Id, UserId FROM Filter WHERE Id=?"),
        {filterId});
    opened.Check();
    db::Record record({{"Filtername", db::FieldKind::Text}, {"Filtertext", db::FieldKind::Text}});
    if (query.MoveNext() != hr::Ok || Failed(query.Read(record))) {
        // A filter deleted meanwhile, or one that cannot be read, filters nothing.
        ClearLastErrorRecord();
        return {};
    }
    return {record.Text(0), record.Text(1)};
}

} // namespace quil
