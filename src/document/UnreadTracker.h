#pragma once

#include <QtGlobal>
#include <set>
#include <utility>

namespace quil {

namespace db {
class Session;
}

// Notices defects that became unread for the user, or were changed again while unread, since
// the list was last loaded: the 25 most recently modified unread defects addressed to the user
// are kept as (defect id, modified) pairs and compared with the previous load's.
class UnreadTracker {
public:
    // Reads the current pairs and keeps them. True when an earlier snapshot exists and the
    // current one holds a pair it lacks; the first test after opening is always false.
    bool Test(db::Session& session, qint32 loggedInId);
    // The user's own save never counts as a new entry.
    void RememberOwnChange(qint32 id, double modified);
    // Forgets the snapshot, as when a database is opened.
    void Invalidate();
    bool IsValid() const { return valid_; }

private:
    std::set<std::pair<qint32, double>> snapshot_;
    bool valid_ = false;
};

} // namespace quil
