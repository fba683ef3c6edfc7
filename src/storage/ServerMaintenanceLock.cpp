/*
 * Holds the server's exclusive advisory lock through a dedicated connection. Lock opens that
 * connection and tries the lock. When the lock is refused, it lists the other sessions'
 * application names. Unlock clears the maintained-here mark and closes the connection.
 */
#include "ServerMaintenanceLock.h"

#include "base/MessageIds.h"
#include "base/Messages.h"

#include <QStringList>

namespace quil {

bool ServerMaintenanceLock::Lock(const QString& address) {
    // Unlocking first lets Lock be called again without keeping an earlier connection or lock.
    Unlock();
    address_ = address;
    lockMessage_.clear();
    if (Failed(session_.Open(address, db::ServerConnection::Presence::None)))
        return false;
    std::unique_ptr<db::Cursor> lock;
    HRESULT result = session_.OpenCursor(QStringLiteral("SELECT pg_try_advisory_lock(?)"),
                                         {db::ServerConnection::kLockKey}, false, lock);
    if (Succeeded(result))
        result = lock->MoveNext();
    // The lock counts as held only when a row came back and its first column is nonzero. A failed
    // query or missing row leaves it unheld.
    held_ = result == hr::Ok && lock->Integer(0) != 0;
    // The cursor is released before the same session runs another query.
    lock.reset();
    if (!held_) {
        // Names are looked up only when the query worked and the lock was refused. A failed query
        // leaves the message empty, for callers to report the error record instead.
        if (Succeeded(result))
            NameConnectedWorkstations();
        return false;
    }
    // The address is marked only once the lock is held, and Unlock clears the mark only in that
    // case.
    db::ServerConnection::SetMaintainedHere(address_, true);
    return true;
}

void ServerMaintenanceLock::NameConnectedWorkstations() {
    QStringList names;
    std::unique_ptr<db::Cursor> sessions;
    HRESULT result = session_.OpenCursor(
        QStringLiteral("SELECT DISTINCT application_name FROM pg_stat_activity "
                       "WHERE datname = current_database() AND pid <> pg_backend_pid() "
                       "ORDER BY 1"),
        {}, false, sessions);
    // The loop stops at the first row read that is not hr::Ok, so a failing query just yields
    // fewer names.
    while (Succeeded(result) && (result = sessions->MoveNext()) == hr::Ok)
        names << sessions->Value(0).toString();
    const QString who =
        names.isEmpty() ? QStringLiteral("another session") : names.join(QStringLiteral(", "));
    lockMessage_ = MessageText(msg::DatabaseInUse) + QStringLiteral("\n\n") + who;
}

void ServerMaintenanceLock::Unlock() {
    if (held_)
        db::ServerConnection::SetMaintainedHere(address_, false);
    held_ = false;
    // Closing the session gives the lock back.
    session_.Close();
}

} // namespace quil
