#include "UnreadTracker.h"

#include "base/ContextTrace.h"
#include "base/Result.h"
#include "storage/DbQuery.h"

#include <algorithm>

namespace quil {
namespace {

std::set<std::pair<qint32, double>> ReadUnread(db::Session& session, qint32 loggedInId) {
    ContextGuard context("building list of last modified and unread entries");
    db::Query query;
    CHResult result = query.Open(session,
                                 QStringLiteral("SELECT defect_id, modified FROM defectlist "
                                                "WHERE lastread=0 AND toid=? "
                                                "ORDER BY modified DESC LIMIT 25"),
                                 {loggedInId});
    result.Check();
    std::set<std::pair<qint32, double>> unread;
    for (;;) {
        result = query.MoveNext();
        result.Check();
        if (result.Is(hr::EndOfRowset))
            break;
        unread.emplace(qint32(query.Value(0).toLongLong()), query.Value(1).toDouble());
    }
    return unread;
}

} // namespace

bool UnreadTracker::Test(db::Session& session, qint32 loggedInId) {
    ContextGuard context("testing for new unread entries");
    std::set<std::pair<qint32, double>> current = ReadUnread(session, loggedInId);
    const bool found = valid_ && !std::includes(snapshot_.begin(), snapshot_.end(), current.begin(),
                                                current.end());
    snapshot_ = std::move(current);
    valid_ = true;
    return found;
}

void UnreadTracker::RememberOwnChange(qint32 id, double modified) {
    snapshot_.emplace(id, modified);
}

void UnreadTracker::Invalidate() {
    snapshot_.clear();
    valid_ = false;
}

} // namespace quil
