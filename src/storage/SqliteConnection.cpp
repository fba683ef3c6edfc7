/*
 * Opens a shared database file and serves it through the EngineConnection interface. Open takes
 * the presence lock, opens and configures the engine handle, and checks the journal mode and that
 * the file is a database. It stores the handle only once every check has passed. Close lets the
 * handle go and then the lock, and the other methods work on the stored handle.
 */
#include "SqliteConnection.h"

#include "SqliteConditionCheck.h"
#include "SqliteCursor.h"
#include "SqliteSupport.h"
#include "TextSearch.h"

#include "base/ErrorRecord.h"

#include <QFileInfo>
#include <sqlite3.h>

namespace quil::db {
namespace {

HRESULT ReadPragmaText(sqlite3* handle, const char* sql, QString& value) {
    Statement statement;
    const HRESULT prepared = Prepare(handle, QString::fromUtf8(sql), statement.Out());
    if (Failed(prepared))
        return prepared;
    const int rc = sqlite3_step(statement.Get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return FailWith(handle, rc, false, QString::fromUtf8(sql));
    value = rc == SQLITE_ROW ? ColumnValue(statement.Get(), 0).toString() : QString();
    return hr::Ok;
}

} // namespace

SqliteConnection::~SqliteConnection() {
    Close();
}

HRESULT SqliteConnection::Open(const QString& path) {
    // Any file already open is closed, and its lock released, before another is opened.
    Close();
    const QFileInfo info(path);
    if (!info.exists())
        return FailWithText(hr::Fail, QStringLiteral("The database file does not exist: ") + path);
    if (!info.isFile())
        return FailWithText(hr::Fail, QStringLiteral("The path is not a file: ") + path);

    // Taken before the engine opens the file, so maintenance never misses this workstation.
    if (!PresenceLock::HeldExclusivelyHere(path) &&
        !presence_.Acquire(path, PresenceLock::Mode::Shared))
        return FailWithText(hr::Fail, presence_.FailureText());

    sqlite3* handle = nullptr;
    const QByteArray utf8 = path.toUtf8();
    int rc = sqlite3_open_v2(utf8.constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        // The engine may hand back a handle even when opening fails. Its message is read first;
        // then the handle is closed and the lock released.
        const HRESULT result = FailWith(handle, rc, false, path);
        sqlite3_close(handle);
        presence_.Release();
        return result;
    }
    sqlite3_extended_result_codes(handle, 1);
    // A file may come from anybody, by the share or by mail: its schema (views, triggers) runs
    // only functions without side effects, and no statement may rewrite the schema behind the
    // engine's back.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    RegisterTextSearch(handle);

    QString journal;
    // A file switched to write-ahead logging is refused, not converted.
    HRESULT result = ReadPragmaText(handle, "PRAGMA journal_mode", journal);
    if (Succeeded(result) && journal.compare(QStringLiteral("wal"), Qt::CaseInsensitive) == 0)
        result = FailWithText(hr::Fail, QStringLiteral("The database uses write-ahead logging, "
                                                       "which does not work on a shared folder."));
    QString ignored;
    if (Succeeded(result))
        result = ReadPragmaText(handle, "PRAGMA synchronous=FULL", ignored);
    if (Succeeded(result)) // reading the schema tells a database from any other file
        result = ReadPragmaText(handle, "SELECT count(*) FROM sqlite_master", ignored);
    if (Failed(result)) {
        sqlite3_close(handle);
        presence_.Release();
        return result;
    }
    // The handle is stored only after every check, so a failed Open leaves the object closed.
    handle_ = handle;
    return hr::Ok;
}

void SqliteConnection::Close() {
    if (handle_) {
        // close_v2 lets the handle go even while statements remain unfinalized; the engine frees
        // it once the last one is finalized.
        sqlite3_close_v2(handle_);
        handle_ = nullptr;
    }
    // Released after the engine has let go of the file.
    presence_.Release();
}

const EngineTraits& SqliteConnection::Traits() const {
    static const EngineTraits traits{false, QStringLiteral("IS")};
    return traits;
}

HRESULT SqliteConnection::Execute(const QString& sql, const Params& params) {
    return ExecuteStatement(handle_, sql, params);
}

int SqliteConnection::ChangedRows() const {
    return sqlite3_changes(handle_);
}

HRESULT SqliteConnection::LastInsertId(qint32& id) const {
    // The engine's 64-bit rowid is cut to 32 bits.
    id = static_cast<qint32>(sqlite3_last_insert_rowid(handle_));
    return hr::Ok;
}

HRESULT SqliteConnection::BeginTransaction() {
    // IMMEDIATE takes the write lock at the start. Waiting for another workstation therefore
    // happens here, under the busy timeout, not at the first write.
    return Execute(QStringLiteral("BEGIN IMMEDIATE"), {});
}

HRESULT SqliteConnection::Commit() {
    return Execute(QStringLiteral("COMMIT"), {});
}

void SqliteConnection::Abort() {
    // Rolls back only inside a transaction; the rollback's result is dropped.
    if (InTransaction())
        static_cast<void>(Execute(QStringLiteral("ROLLBACK"), {}));
}

bool SqliteConnection::InTransaction() const {
    return handle_ && sqlite3_get_autocommit(handle_) == 0;
}

HRESULT SqliteConnection::OpenCursor(const QString& sql, const Params& params, bool readOnly,
                                     std::unique_ptr<Cursor>& cursor) {
    auto opened = std::make_unique<SqliteCursor>(handle_);
    const HRESULT result = opened->Open(sql, params, readOnly);
    // cursor is replaced only on success; on failure the half-opened cursor is destroyed.
    if (Succeeded(result))
        cursor = std::move(opened);
    return result;
}

HRESULT SqliteConnection::CheckCondition(const UserCondition& condition) {
    return CheckSqliteCondition(handle_, condition);
}

void SqliteConnection::Interrupt() {
    if (handle_)
        sqlite3_interrupt(handle_);
}

HRESULT SqliteConnection::RowKey(const QString&, QString& column) {
    // Every table is keyed by the engine's rowid, whatever table is named.
    column = QStringLiteral("rowid");
    return hr::Ok;
}

} // namespace quil::db
