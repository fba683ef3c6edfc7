#include "DbQuery.h"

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

HRESULT Query::Open(Session& session, const QString& sql, const Params& params) {
    return Open(session, sql, params, Options{});
}

HRESULT Query::Open(Session& session, const QString& sql, const Params& params, Options options) {
    statement_.Reset();
    handle_ = session.Handle();
    if (options.readOnly)
        sqlite3_set_authorizer(handle_, AllowReadingOnly, nullptr);
    const HRESULT prepared = Prepare(handle_, sql, statement_.Out());
    if (options.readOnly)
        sqlite3_set_authorizer(handle_, nullptr, nullptr);
    if (Failed(prepared))
        return prepared;
    return Bind(handle_, statement_.Get(), params);
}

HRESULT Query::MoveNext() {
    const int rc = sqlite3_step(statement_.Get());
    if (rc == SQLITE_ROW)
        return hr::Ok;
    if (rc == SQLITE_DONE)
        return hr::EndOfRowset;
    return FailWith(handle_, rc, false, QString::fromUtf8(sqlite3_sql(statement_.Get())));
}

int Query::ParameterCount() const {
    return sqlite3_bind_parameter_count(statement_.Get());
}

int Query::ColumnCount() const {
    return sqlite3_column_count(statement_.Get());
}

QString Query::ColumnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(statement_.Get(), column));
}

QString Query::ColumnDeclaredType(int column) const {
    const char* declared = sqlite3_column_decltype(statement_.Get(), column);
    return declared ? QString::fromUtf8(declared) : QString();
}

int Query::ColumnIndex(const QString& name) const {
    for (int i = 0; i < ColumnCount(); ++i)
        if (ColumnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Query::Value(int column) const {
    return ColumnValue(statement_.Get(), column);
}

qint64 Query::Integer(int column) const {
    return sqlite3_column_int64(statement_.Get(), column);
}

double Query::Real(int column) const {
    return sqlite3_column_double(statement_.Get(), column);
}

QByteArrayView Query::Utf8(int column) const {
    // The text first, then its length: the order the engine asks for.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_.Get(), column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(statement_.Get(), column))
                : QByteArrayView();
}

QVariant Query::Value(const QString& name) const {
    const int column = ColumnIndex(name);
    return column < 0 ? QVariant() : Value(column);
}

HRESULT Query::Read(Record& record) const {
    for (int i = 0; i < record.Size(); ++i) {
        int column = ColumnIndex(record.Spec(i).column);
        if (column < 0)
            column = i;
        if (column >= ColumnCount())
            return FailWithText(hr::Fail,
                                QStringLiteral("no column for field ") + record.Spec(i).column);
        record.SetStored(i, Value(column));
    }
    return hr::Ok;
}

HRESULT QueryInteger(Session& session, const QString& sql, qint64& value, const Params& params) {
    Query query;
    HRESULT result = query.Open(session, sql, params);
    if (Failed(result))
        return result;
    result = query.MoveNext();
    if (Failed(result))
        return result;
    if (result == hr::EndOfRowset)
        return FailWithText(hr::Fail, QStringLiteral("no row: ") + sql);
    value = query.Value(0).toLongLong();
    return hr::Ok;
}

} // namespace quil::db
