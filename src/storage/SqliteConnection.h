#pragma once

#include "EngineConnection.h"
#include "PresenceLock.h"

struct sqlite3;

namespace quil::db {

// A database file opened so that many workstations can share it: rollback journal, full
// sync, a busy timeout, and a shared presence lock held for as long as it is open.
class SqliteConnection : public EngineConnection {
public:
    static constexpr int kBusyTimeoutMs = 8000;

    ~SqliteConnection() override;
    // Fails (with an error record) for a missing file, a folder, a file that is no database,
    // or one switched to write-ahead logging.
    HRESULT Open(const QString& path);

    const EngineTraits& Traits() const override;
    HRESULT Execute(const QString& sql, const Params& params) override;
    int ChangedRows() const override;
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

private:
    void Close();

    sqlite3* handle_ = nullptr;
    PresenceLock presence_;
};

} // namespace quil::db
