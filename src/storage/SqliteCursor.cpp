/*
 * Steps one statement of the engine and reads its current row. A read-only cursor is prepared
 * under an authorizer that allows only reading. Both preparing and each step run under a fresh
 * SqliteConditionLimits fed with used_, so the time budget covers the cursor's whole life, not
 * each call alone.
 */
#include "SqliteCursor.h"

#include <optional>
#include <sqlite3.h>

namespace quil::db {
namespace {

// Anything other than a select, a read, a function call or a recursive query is refused when the
// statement is prepared. Writes and attaching another file therefore never compile.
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
    readOnly_ = readOnly;
    std::optional<SqliteConditionLimits> limits;
    if (readOnly) {
        limits.emplace(handle_, used_);
        sqlite3_set_authorizer(handle_, AllowReadingOnly, nullptr);
    }
    const HRESULT prepared = Prepare(handle_, sql, statement_.Out());
    if (readOnly) {
        // The authorizer is removed before the outcome is checked, so the connection's other
        // statements are never held to it.
        sqlite3_set_authorizer(handle_, nullptr, nullptr);
        used_ += limits->Elapsed();
    }
    if (Failed(prepared))
        return prepared;
    return Bind(handle_, statement_.Get(), params);
}

HRESULT SqliteCursor::MoveNext() {
    std::optional<SqliteConditionLimits> limits;
    if (readOnly_)
        limits.emplace(handle_, used_);
    const int rc = sqlite3_step(statement_.Get());
    if (limits)
        used_ += limits->Elapsed();
    if (rc == SQLITE_ROW)
        return hr::Ok;
    if (rc == SQLITE_DONE)
        return hr::EndOfRowset;
    const QString context = QString::fromUtf8(sqlite3_sql(statement_.Get()));
    // Only a read-only cursor's faults pass through the limits' wording; other faults are reported
    // as the engine gives them.
    return limits ? limits->Failure(rc, context) : FailWith(handle_, rc, false, context);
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

ValueType SqliteCursor::Type(int column) const {
    return ColumnType(statement_.Get(), column);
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
