/*
 * Wraps an engine cursor as a forward-only rowset. Open drops any previous cursor, checks a user's
 * condition when one is given, then asks the session's connection for a cursor. The readers
 * delegate to that cursor and look columns up by name, ignoring case. QueryInteger chains Open and
 * one MoveNext.
 */
#include "DbQuery.h"

#include "DbErrors.h"
#include "base/Check.h"

namespace quil::db {

HRESULT Query::Open(Session& session, const QString& sql, const Params& params) {
    return Open(session, sql, params, Options{});
}

HRESULT Query::Open(Session& session, const QString& sql, const Params& params, Options options) {
    // Reset first, so a failed Open leaves no earlier rowset behind and MoveNext reports "no open
    // query".
    cursor_.reset();
    if (!session.IsOpen())
        return FailWithText(hr::Fail, QStringLiteral("the database is not open"));
    if (!options.condition.text.isEmpty()) {
        check::precondition(options.readOnly, "a user's condition runs read-only");
        if (const HRESULT checked = session.Connection().CheckCondition(options.condition);
            Failed(checked))
            return checked;
    }
    return session.Connection().OpenCursor(sql, params, options.readOnly, cursor_);
}

HRESULT Query::MoveNext() {
    return cursor_ ? cursor_->MoveNext() : FailWithText(hr::Fail, QStringLiteral("no open query"));
}

int Query::ParameterCount() const {
    return cursor_ ? cursor_->ParameterCount() : 0;
}

int Query::ColumnCount() const {
    return cursor_ ? cursor_->ColumnCount() : 0;
}

QString Query::ColumnName(int column) const {
    // Like the readers after it, this needs a cursor from a successful Open; only MoveNext,
    // ParameterCount and ColumnCount test for one.
    return cursor_->ColumnName(column);
}

QString Query::ColumnDeclaredType(int column) const {
    return cursor_->ColumnDeclaredType(column);
}

int Query::ColumnIndex(const QString& name) const {
    // Returns the first match ignoring case, so of columns "ID" and "id" only the first is found.
    for (int i = 0; i < ColumnCount(); ++i)
        if (ColumnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Query::Value(int column) const {
    return cursor_->Value(column);
}

ValueType Query::Type(int column) const {
    return cursor_->Type(column);
}

qint64 Query::Integer(int column) const {
    return cursor_->Integer(column);
}

double Query::Real(int column) const {
    return cursor_->Real(column);
}

QByteArrayView Query::Utf8(int column) const {
    return cursor_->Utf8(column);
}

QVariant Query::Value(const QString& name) const {
    const int column = ColumnIndex(name);
    return column < 0 ? QVariant() : Value(column);
}

HRESULT Query::Read(Record& record) const {
    for (int i = 0; i < record.Size(); ++i) {
        int column = ColumnIndex(record.Spec(i).column);
        // Example: fields "a" and "b" against columns "x" and "B": "a" is absent and takes column
        // 0, and "b" matches column 1.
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
    // EndOfRowset is not a failure, so an empty result is turned into one here; a NULL first value
    // reads as 0.
    if (result == hr::EndOfRowset)
        return FailWithText(hr::Fail, QStringLiteral("no row: ") + sql);
    value = query.Value(0).toLongLong();
    return hr::Ok;
}

} // namespace quil::db
