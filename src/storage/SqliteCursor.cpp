#include "SqliteCursor.h"

#include <sqlite3.h>

namespace quil::db {
namespace {

int AllowReadingOnly(void*, int action, const char*, const char*, const char*, const char*) {
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

} // namespace

HRESULT SqliteCursor::Open(const QString& sql, const Params& params, bool readOnly) {
    if (readOnly)
        sqlite3_set_authorizer(handle_, AllowReadingOnly, nullptr);
    const HRESULT prepared = Prepare(handle_, sql, statement_.Out());
    if (readOnly)
        sqlite3_set_authorizer(handle_, nullptr, nullptr);
    if (Failed(prepared))
        return prepared;
    return Bind(handle_, statement_.Get(), params);
}

HRESULT SqliteCursor::MoveNext() {
    const int rc = sqlite3_step(statement_.Get());
    if (rc == SQLITE_ROW)
        return hr::Ok;
    if (rc == SQLITE_DONE)
        return hr::EndOfRowset;
    return FailWith(handle_, rc, false, QString::fromUtf8(sqlite3_sql(statement_.Get())));
}

int SqliteCursor::ParameterCount() const {
    return sqlite3_bind_parameter_count(statement_.Get());
}

int SqliteCursor::ColumnCount() const {
    return sqlite3_column_count(statement_.Get());
}

QString SqliteCursor::ColumnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(statement_.Get(), column));
}

QString SqliteCursor::ColumnDeclaredType(int column) const {
    const char* declared = sqlite3_column_decltype(statement_.Get(), column);
    return declared ? QString::fromUtf8(declared) : QString();
}

QVariant SqliteCursor::Value(int column) const {
    return ColumnValue(statement_.Get(), column);
}

qint64 SqliteCursor::Integer(int column) const {
    return sqlite3_column_int64(statement_.Get(), column);
}

double SqliteCursor::Real(int column) const {
    return sqlite3_column_double(statement_.Get(), column);
}

QByteArrayView SqliteCursor::Utf8(int column) const {
    // The text first, then its length: the order the engine asks for.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_.Get(), column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(statement_.Get(), column))
                : QByteArrayView();
}

} // namespace quil::db
