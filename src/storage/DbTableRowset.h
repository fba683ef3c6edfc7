#pragma once

#include "DbRecord.h"
#include "DbSession.h"

#include <QStringList>
#include <vector>

namespace quil::db {

// A scrollable, updatable rowset over the rows of one table. The rows are read when it
// opens; writing a row back succeeds only while the stored row still holds the values that
// were read (otherwise hr::RowChangedByOtherUser), so another workstation's change is never
// overwritten unseen.
class TableRowset {
public:
    using Bookmark = qint32;

    // columns: the columns to read and write; clause: optional "WHERE ..." and/or "ORDER BY".
    HRESULT Open(Session& session, const QString& table, const QStringList& columns,
                 const QString& clause = QString(), const Params& params = {});

    int RowCount() const { return static_cast<int>(rows_.size()); }
    bool AtRow() const { return current_ >= 0 && current_ < RowCount(); }

    HRESULT MoveFirst();
    HRESULT MoveNext();     // hr::EndOfRowset past the last row
    HRESULT MovePrevious(); // hr::EndOfRowset before the first row
    Bookmark GetBookmark() const;
    HRESULT MoveToBookmark(Bookmark bookmark);

    // Reads the current row into the record (fields matched by column name).
    HRESULT Read(Record& record) const;
    // Writes the record's fields over the current row.
    HRESULT SetData(const Record& record);
    // Inserts the record's fields as a new row, which becomes the current row.
    HRESULT Insert(const Record& record);
    HRESULT Delete();

private:
    struct Row {
        qint64 key = 0;
        std::vector<QVariant> values;
    };
    int ColumnOf(const QString& name) const;

    Session* session_ = nullptr;
    QString table_;
    QString key_; // the column that finds a row again
    QStringList columns_;
    std::vector<Row> rows_;
    int current_ = -1;
};

} // namespace quil::db
