#pragma once

#include "DbErrors.h"
#include "EngineConnection.h"
#include "base/HResult.h"

#include <QString>
#include <QVariant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace quil::db {

// Turns an engine failure into the result code the program reacts to and keeps the engine's
// message as the error record of this thread.
HRESULT FailWith(sqlite3* handle, int code, bool atPrepare, const QString& context);

// Prepares exactly one statement; a second statement in the text is a command-text error.
HRESULT Prepare(sqlite3* handle, const QString& sql, sqlite3_stmt** statement);
HRESULT Bind(sqlite3* handle, sqlite3_stmt* statement, const Params& params);
QVariant ColumnValue(sqlite3_stmt* statement, int column);
// What ColumnValue makes of the column: a blob reads as a text.
ValueType ColumnType(sqlite3_stmt* statement, int column);
// Runs one statement to its end, discarding any rows.
HRESULT ExecuteStatement(sqlite3* handle, const QString& sql, const Params& params = {});

// Finalizes a prepared statement at scope exit, so no read stays open longer than needed.
class Statement {
public:
    Statement() = default;
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt** Out() { return &statement_; }
    sqlite3_stmt* Get() const { return statement_; }
    void Reset();

private:
    sqlite3_stmt* statement_ = nullptr;
};

} // namespace quil::db
