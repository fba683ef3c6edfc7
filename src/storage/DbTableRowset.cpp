/*
 * Reads a table's chosen columns, with its row key, into memory at Open, then edits rows through
 * single statements keyed on that key. Moves, bookmarks and reads work on the cached rows only.
 * SetData, Insert and Delete run an UPDATE, INSERT or DELETE through the session kept from Open,
 * then bring the cache in line. Open must succeed before the others, which use session_ and key_
 * from it.
 */
#include "DbTableRowset.h"

#include "DbErrors.h"
#include "DbQuery.h"

namespace quil::db {
namespace {

HRESULT NoCurrentRow() {
    return FailWithText(hr::Fail, QStringLiteral("the rowset has no current row"));
}

} // namespace

HRESULT TableRowset::Open(Session& session, const QString& table, const QStringList& columns,
                          const QString& clause, const Params& params) {
    // State is reset before the session is checked, so even a failed Open leaves an empty rowset
    // with no current row.
    session_ = &session;
    table_ = table;
    columns_ = columns;
    rows_.clear();
    current_ = -1;
    if (!session.IsOpen())
        return FailWithText(hr::Fail, QStringLiteral("the database is not open"));
    if (const HRESULT keyed = session.Connection().RowKey(table, key_); Failed(keyed))
        return keyed;
    Query query;
    // The clause is appended as written after FROM, and params bind its placeholders; the key
    // comes first, so each column's value is read at i + 1.
    HRESULT result = query.Open(session,
                                QStringLiteral("SELECT %1, %2 FROM %3 %4")
                                    .arg(key_, columns.join(QStringLiteral(", ")), table, clause),
                                params);
    while (Succeeded(result)) {
        result = query.MoveNext();
        // EndOfRowset is a success other than Ok: it ends the loop, and Open returns Ok.
        if (result != hr::Ok)
            break;
        Row row;
        row.key = query.Value(0).toLongLong();
        for (int i = 0; i < columns.size(); ++i)
            row.values.push_back(query.Value(i + 1));
        rows_.push_back(std::move(row));
    }
    return Failed(result) ? result : hr::Ok;
}

HRESULT TableRowset::MoveFirst() {
    current_ = 0;
    return AtRow() ? hr::Ok : hr::EndOfRowset;
}

HRESULT TableRowset::MoveNext() {
    // current_ stays between -1 and RowCount(), so moving one past either end and back returns to
    // the last or first row.
    if (current_ < RowCount())
        ++current_;
    return AtRow() ? hr::Ok : hr::EndOfRowset;
}

HRESULT TableRowset::MovePrevious() {
    if (current_ >= 0)
        --current_;
    return AtRow() ? hr::Ok : hr::EndOfRowset;
}

TableRowset::Bookmark TableRowset::GetBookmark() const {
    // The bookmark is the row key, so it still finds its row after earlier rows are deleted; it is
    // 0 when there is no current row.
    return AtRow() ? static_cast<Bookmark>(rows_[current_].key) : 0;
}

HRESULT TableRowset::MoveToBookmark(Bookmark bookmark) {
    for (int i = 0; i < RowCount(); ++i) {
        if (rows_[i].key == bookmark) {
            current_ = i;
            return hr::Ok;
        }
    }
    return FailWithText(hr::Fail, QStringLiteral("bookmark not found"));
}

int TableRowset::ColumnOf(const QString& name) const {
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

HRESULT TableRowset::Read(Record& record) const {
    if (!AtRow())
        return NoCurrentRow();
    for (int i = 0; i < record.Size(); ++i) {
        const int column = ColumnOf(record.Spec(i).column);
        if (column < 0)
            return FailWithText(hr::Fail, QStringLiteral("no column ") + record.Spec(i).column);
        record.SetStored(i, rows_[current_].values[column]);
    }
    return hr::Ok;
}

HRESULT TableRowset::SetData(const Record& record) {
    if (!AtRow())
        return NoCurrentRow();
    Row& row = rows_[current_];
    QStringList assignments;
    Params params;
    std::vector<QVariant> updated = row.values;
    for (int i = 0; i < record.Size(); ++i) {
        const int column = ColumnOf(record.Spec(i).column);
        if (column < 0)
            return FailWithText(hr::Fail, QStringLiteral("no column ") + record.Spec(i).column);
        assignments << columns_[column] + QStringLiteral("=?");
        params.push_back(record.BindValue(i));
        updated[column] = record.BindValue(i);
    }
    // The optimistic check: every column still holds what was read.
    QStringList unchanged;
    // Parameters follow the placeholders in order. Example: columns name and qty, with the record
    // setting qty to 5, give SET qty=? WHERE key=? AND name op ? AND qty op ?, binding 5, the key,
    // the old name and the old qty.
    params.push_back(row.key);
    const QString equals =
        QLatin1Char(' ') + session_->Traits().nullSafeEquals + QStringLiteral(" ?");
    for (int i = 0; i < columns_.size(); ++i) {
        unchanged << columns_[i] + equals;
        params.push_back(row.values[i]);
    }
    const HRESULT result =
        session_->Execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3=? AND %4")
                              .arg(table_, assignments.join(QStringLiteral(", ")), key_,
                                   unchanged.join(QStringLiteral(" AND "))),
                          params);
    if (Failed(result))
        return result;
    // No changed row means a column no longer holds what was read, or the row is gone; the cached
    // values stay as read.
    if (session_->ChangedRows() == 0)
        return FailWithText(hr::RowChangedByOtherUser,
                            QStringLiteral("the row was changed or deleted by another user"));
    row.values = std::move(updated);
    return hr::Ok;
}

HRESULT TableRowset::Insert(const Record& record) {
    QStringList names;
    QStringList marks;
    Params params;
    Row row;
    // Columns the record does not name start as invalid values until the reread fills them.
    row.values.resize(columns_.size());
    for (int i = 0; i < record.Size(); ++i) {
        const int column = ColumnOf(record.Spec(i).column);
        if (column < 0)
            return FailWithText(hr::Fail, QStringLiteral("no column ") + record.Spec(i).column);
        names << columns_[column];
        marks << QStringLiteral("?");
        params.push_back(record.BindValue(i));
    }
    const HRESULT result = session_->Execute(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table_, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        params);
    if (Failed(result))
        return result;
    qint32 key = 0;
    if (const HRESULT identity = session_->LastInsertId(key); Failed(identity))
        return identity;
    // Read back what the engine stored, defaults and counters included.
    Query query;
    HRESULT reread = query.Open(*session_,
                                QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                                    .arg(columns_.join(QStringLiteral(", ")), table_, key_),
                                {qint64(key)});
    if (Succeeded(reread))
        reread = query.MoveNext();
    if (reread != hr::Ok)
        return Failed(reread) ? reread
                              : FailWithText(hr::Fail, QStringLiteral("inserted row lost"));
    row.key = key;
    for (int i = 0; i < columns_.size(); ++i)
        row.values[i] = query.Value(i);
    rows_.push_back(std::move(row));
    // The new row goes to the end of the cache, whatever order the clause gave, and becomes
    // current; Insert needs no current row.
    current_ = RowCount() - 1;
    return hr::Ok;
}

HRESULT TableRowset::Delete() {
    if (!AtRow())
        return NoCurrentRow();
    const HRESULT result = session_->Execute(
        QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(table_, key_), {rows_[current_].key});
    if (Failed(result))
        return result;
    rows_.erase(rows_.begin() + current_);
    // Jet leaves the cursor on the deleted row; the next MoveNext reaches its successor.
    --current_;
    return hr::Ok;
}

} // namespace quil::db
