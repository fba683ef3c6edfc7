#pragma once

#include "EngineConnection.h"

#include <QElapsedTimer>
#include <QHash>
#include <chrono>

struct pg_cancel;
struct pg_conn;

namespace quil::db {

class ServerCursor;

// A session on a PostgreSQL server database. Every value travels as a parameter of the
// extended protocol; texts written for the file engine are translated first. While it is
// open the session holds the database's shared presence lock, so maintenance (which needs
// the exclusive one) cannot start under it.
class ServerConnection : public EngineConnection {
public:
    enum class Presence { Shared, None };

    ServerConnection() = default;
    ~ServerConnection() override;
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // LockedResult when the presence lock is refused (maintenance is running).
    HRESULT Open(const QString& address, Presence presence = Presence::Shared);
    // True once the server can no longer be reached on this session.
    bool IsBroken() const;
    // Whether the server still answers. A session that has been idle for a while asks it once
    // (an empty statement): a server that ended it meanwhile is then noticed before the next
    // operation is lost on it. A session in use is not disturbed.
    bool StillAnswers();
    // How long a session may be idle before StillAnswers asks the server; returns the length
    // in force before.
    static std::chrono::milliseconds SetIdleBeforeProbe(std::chrono::milliseconds idle);

    // Runs a script of our own (several statements, no parameters), such as the schema.
    HRESULT ExecuteScript(const QByteArray& script);

    // While this process maintains a database it holds the exclusive lock on a session of
    // its own; its other sessions then open without the shared one.
    static void SetMaintainedHere(const QString& address, bool maintained);
    static bool MaintainedHere(const QString& address);

    const EngineTraits& Traits() const override;
    HRESULT Execute(const QString& sql, const Params& params) override;
    int ChangedRows() const override { return changedRows_; }
    HRESULT LastInsertId(qint32& id) const override;
    HRESULT BeginTransaction() override;
    HRESULT Commit() override;
    void Abort() override;
    bool InTransaction() const override;
    HRESULT OpenCursor(const QString& sql, const Params& params, bool readOnly,
                       std::unique_ptr<Cursor>& cursor) override;
    HRESULT CheckCondition(const UserCondition& condition) override;
    HRESULT RowKey(const QString& table, QString& column) override;
    void Interrupt() override;

    // The key of Quillon's advisory locks; the server keeps them apart per database.
    static constexpr qint64 kLockKey = 0x5155494C4C4F4E; // "QUILLON"

    // The cursor whose rows are still arriving ends its stream when another command needs
    // the session; it registers and unregisters itself here.
    void SetStreaming(ServerCursor* cursor) { streaming_ = cursor; }
    pg_conn* Handle() const { return handle_; }

    void Close();

private:
    HRESULT PrepareSession();
    void FinishStreaming();
    HRESULT ExecuteTranslated(const QString& translated, const Params& params);

    pg_conn* handle_ = nullptr;
    // Made while the session opens, so that another thread can stop a statement without
    // touching the connection that runs it.
    pg_cancel* cancel_ = nullptr;
    ServerCursor* streaming_ = nullptr;
    QElapsedTimer lastUsed_;
    bool inTransaction_ = false;
    int changedRows_ = 0;
    qint64 lastInsertId_ = 0;
    QHash<QString, QString> rowKeys_;
};

} // namespace quil::db
