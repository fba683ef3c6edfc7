#pragma once

#include "DbRecord.h"
#include "DbSession.h"

#include <QByteArrayView>

namespace quil::db {

// A forward-only, read-only rowset over a SELECT text with positional "?" parameters.
class Query {
public:
    struct Options {
        // Allow reading and nothing else, within the limits of users' conditions: for a text
        // that holds a condition a user wrote.
        bool readOnly = false;
        // That condition as the text holds it, read with the engine's own lexer first (the
        // text then is not run when it is refused); empty: none. Only with readOnly.
        UserCondition condition = {};
    };

    HRESULT Open(Session& session, const QString& sql, const Params& params = {});
    HRESULT Open(Session& session, const QString& sql, const Params& params, Options options);
    void Close() { cursor_.reset(); }

    // Moves to the next row (the first, after Open); hr::EndOfRowset past the last.
    HRESULT MoveNext();

    // How many parameters ("?", "@name", ":name") the prepared text asks for.
    int ParameterCount() const;
    int ColumnCount() const;
    QString ColumnName(int column) const;
    // The column's declared type as written in the schema (empty for expressions).
    QString ColumnDeclaredType(int column) const;
    int ColumnIndex(const QString& name) const; // -1 when absent

    QVariant Value(int column) const;
    QVariant Value(const QString& name) const;
    // What the value of the current row is; a reader of Integer, Real and Utf8 tells NULL by it.
    ValueType Type(int column) const;

    // The current row's values as the engine gives them, for readers of many rows that keep
    // only part of each: NULL reads as 0, 0.0 or empty. A text stays valid until the next
    // move.
    qint64 Integer(int column) const;
    double Real(int column) const;
    QByteArrayView Utf8(int column) const;

    // Reads the current row into the record: each field by its column name, or by position
    // when the record names a column the rowset lacks.
    HRESULT Read(Record& record) const;

private:
    std::unique_ptr<Cursor> cursor_;
};

// Reads one integer from the first row of a query.
HRESULT QueryInteger(Session& session, const QString& sql, qint64& value,
                     const Params& params = {});

} // namespace quil::db
