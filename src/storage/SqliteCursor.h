#pragma once

#include "EngineConnection.h"
#include "SqliteConditionLimits.h"
#include "SqliteSupport.h"

namespace quil::db {

// A prepared statement of a database file, stepped row by row. A read-only one holds a user's
// condition: it may only read, and runs within the limits of SqliteConditionLimits.
class SqliteCursor : public Cursor {
public:
    explicit SqliteCursor(sqlite3* handle) : handle_(handle) {}
    HRESULT Open(const QString& sql, const Params& params, bool readOnly);

    HRESULT MoveNext() override;
    int ParameterCount() const override;
    int ColumnCount() const override;
    QString ColumnName(int column) const override;
    QString ColumnDeclaredType(int column) const override;
    QVariant Value(int column) const override;
    ValueType Type(int column) const override;
    qint64 Integer(int column) const override;
    double Real(int column) const override;
    QByteArrayView Utf8(int column) const override;

private:
    sqlite3* handle_;
    Statement statement_;
    bool readOnly_ = false;
    // The engine's time spent on the statement so far, which its limit counts.
    SqliteConditionLimits::Clock::duration used_{};
};

} // namespace quil::db
