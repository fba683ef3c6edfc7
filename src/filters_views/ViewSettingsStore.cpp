/*
 * Stores a view's columns in the ViewColumns table and reads them back into ViewSettings. Reading
 * runs ReadColumns once per attempt, turns each row into a ViewColumn and rebuilds the sort-key
 * list from the columns' SortOrder numbers; LoadView repeats the attempt behind a retry dialog
 * until it succeeds or the user cancels. Writing goes the other way: WriteSortKeys copies the sort
 * list into the columns, then WriteView deletes the view's rows and inserts one per column, inside
 * RunInTransaction when called through SaveView. ConfirmViewChanges first reads the list's layout
 * back, so modified reflects the header before it saves or asks.
 */
#include "ViewSettings.h"

#include "ListColumns.h"
#include "base/ErrorRecord.h"
#include "base/MessageIds.h"
#include "base/Result.h"
#include "base/UserPrompt.h"
#include "storage/DbQuery.h"
#include "storage/DbReports.h"

namespace quil {
namespace {

constexpr int kMaxSortOrder = 255; // the stored number is one byte
// Booleans are stored as the old engine stored them.
constexpr qint64 kStoredTrue = -1;

const char* const kSelectColumns =
    "SELECT ColumnId, Descending, Invisible, [Name], ColumnOrder, SortOrder, ViewId, Width "
    "FROM ViewColumns WHERE ViewId=? ORDER BY ColumnId";

// These indexes follow the field order of both kSelectColumns and ColumnRecord; reordering one of
// the three without the others reads values into the wrong members.
enum Field { kColumnId, kDescending, kInvisible, kName, kColumnOrder, kSortOrder, kViewId, kWidth };

db::Record ColumnRecord() {
    using db::FieldKind;
    return db::Record({{"ColumnId", FieldKind::Integer},
                       {"Descending", FieldKind::Integer},
                       {"Invisible", FieldKind::Integer},
                       {"Name", FieldKind::Text},
                       {"ColumnOrder", FieldKind::Integer},
                       {"SortOrder", FieldKind::Integer},
                       {"ViewId", FieldKind::Integer},
                       {"Width", FieldKind::Integer}});
}

ViewColumn ToColumn(const db::Record& record) {
    ViewColumn column;
    column.ColumnId = qint32(record.Integer(kColumnId));
    column.Descending = record.Integer(kDescending) != 0;
    column.Invisible = record.Integer(kInvisible) != 0;
    column.Name = record.Text(kName);
    column.ColumnOrder = qint32(record.Integer(kColumnOrder));
    const qint64 sortOrder = record.Integer(kSortOrder);
    // A stored number outside 1..255 (0, negative, or 300, say) becomes 0, meaning no sort key, so
    // SortKeysOf never grows the key list past 255 entries.
    column.SortOrder = sortOrder > 0 && sortOrder <= kMaxSortOrder ? quint8(sortOrder) : 0;
    column.ViewId = qint32(record.Integer(kViewId));
    column.Width = qint32(record.Integer(kWidth));
    return column;
}

// One attempt at reading the view's columns; none read is a success too.
HRESULT ReadColumns(db::Session& session, qint32 viewId, std::vector<ViewColumn>& columns) {
    db::Query query;
    if (const HRESULT opened = query.Open(session, QString::fromLatin1(kSelectColumns), {viewId});
        Failed(opened))
        return opened;
    db::Record record = ColumnRecord();
    HRESULT moved;
    while ((moved = query.MoveNext()) == hr::Ok) {
        if (const HRESULT read = query.Read(record); Failed(read))
            return read;
        columns.push_back(ToColumn(record));
    }
    // MoveNext ends the rows with a code other than hr::Ok that is not a failure; only a failed
    // code is passed on, so running out of rows returns hr::Ok.
    return Failed(moved) ? moved : hr::Ok;
}

// Sort key n of the view is the column whose SortOrder is n; a number nobody holds leaves an
// empty slot, and of two columns with the same number the later one wins.
std::vector<SortKey> SortKeysOf(const std::vector<ViewColumn>& columns) {
    std::vector<SortKey> keys;
    for (std::size_t position = 0; position < columns.size(); ++position) {
        const std::size_t number = columns[position].SortOrder;
        if (number == 0)
            continue;
        if (keys.size() < number)
            keys.resize(number);
        // The key's column is the position in the vector, not the stored ColumnId; they agree
        // because rows are read ordered by ColumnId. Example: positions 3 and 7 both with
        // SortOrder 2 and none with 1 give keys {empty slot, column 7}.
        keys[number - 1] = {qint32(position), columns[position].Descending};
    }
    return keys;
}

void TakeColumns(ViewSettings& view, qint32 viewId, std::vector<ViewColumn> columns) {
    // The keys must be taken from the columns before the vector is moved into the view.
    view.sortKeys = SortKeysOf(columns);
    view.columns = std::move(columns);
    view.viewId = viewId;
}

bool RetryReading() {
    // The failed attempt's error record is cleared before the dialog.
    ClearLastErrorRecord();
    RetryRequest request;
    request.countdownSeconds = kViewRetrySeconds;
    request.ownedByMainWindow = false;
    return Prompt().RetryDialog(request) != answer::Cancel;
}

void WriteSortKeys(ViewSettings& view) {
    // Stopping at 255 keys keeps k + 1 within the one-byte SortOrder.
    for (std::size_t k = 0; k < view.sortKeys.size() && k < kMaxSortOrder; ++k) {
        const SortKey& key = view.sortKeys[k];
        if (key.column < 0 || key.column >= int(view.columns.size()))
            continue;
        ViewColumn& column = view.columns[static_cast<std::size_t>(key.column)];
        column.SortOrder = quint8(k + 1);
        column.Descending = key.descending;
    }
}

// Cuts a caption to its width in characters, never inside a surrogate pair.
QString CutToWidth(const QString& text, int width) {
    if (text.size() <= width)
        return text;
    // Example: width 50 whose character at index 49 is a high surrogate keeps 49 characters, so
    // its low half at index 50 is not left out alone.
    return text.left(text.at(width - 1).isHighSurrogate() ? width - 1 : width);
}

qint64 Stored(bool value) {
    return value ? kStoredTrue : 0;
}

} // namespace

bool LoadView(db::Session& session, qint32 viewId, ViewSettings& view) {
    for (bool firstAttempt = true;; firstAttempt = false) {
        if (!firstAttempt && !RetryReading())
            return false;
        try {
            return ReadViewOnce(session, viewId, view);
        } catch (CHResult& failure) {
            // Marking the failure handled lets the loop go on to the retry dialog instead of
            // reporting the error.
            failure.MarkHandled();
        }
    }
}

bool ReadViewOnce(db::Session& session, qint32 viewId, ViewSettings& view) {
    // modified is cleared even when the read then throws or finds no columns.
    view.modified = false;
    std::vector<ViewColumn> columns;
    CHResult read = ReadColumns(session, viewId, columns);
    read.Check();
    if (columns.empty())
        return false;
    TakeColumns(view, viewId, std::move(columns));
    return true;
}

void WriteView(db::Session& session, ViewSettings& view) {
    WriteSortKeys(view);
    // Set before any write so that a statement that throws leaves it true; SaveView clears it only
    // after the transaction succeeds.
    view.modified = true;
    // Deleting every row first means columns no longer in the vector vanish from the table rather
    // than linger beside the new rows.
    CHResult deleted =
        session.Execute(QStringLiteral("DELETE FROM ViewColumns WHERE ViewId=?"), {view.viewId});
    deleted.Check();
    for (ViewColumn& column : view.columns) {
        column.ViewId = view.viewId;
        // The cut name is kept in memory too, so the view matches what was stored.
        column.Name = CutToWidth(column.Name, limits::kColumnCaption);
        CHResult inserted = session.Execute(
            QStringLiteral("INSERT INTO ViewColumns (ViewId, ColumnId, [Name], Width, "
                           "ColumnOrder, SortOrder, Descending, Invisible) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {column.ViewId, column.ColumnId, column.Name, column.Width, column.ColumnOrder,
             int(column.SortOrder), Stored(column.Descending), Stored(column.Invisible)});
        inserted.Check();
    }
}

bool SaveView(db::Session& session, ViewSettings& view) {
    // Rows written for no view would never be read again.
    if (!view.IsLoaded())
        return false;
    const bool saved = RunInTransaction(
        [&view](db::Session& s) {
            WriteView(s, view);
            return true;
        },
        session, true, kViewRetrySeconds);
    if (saved)
        view.modified = false;
    return saved;
}

bool ConfirmViewChanges(ViewSettings& view, const ListHeader* header, db::Session& session,
                        ViewAudience audience) {
    if (header == nullptr || !view.IsLoaded())
        return true;
    // Reading back may set modified when the user resized, hid or reordered columns.
    ReadBackListColumns(view, *header);
    if (!view.modified)
        return true;
    if (audience == ViewAudience::Private) {
        SaveView(session, view);
        return true;
    }
    switch (ShowMessage(msg::SaveViewChanges, mb::YesNoCancel | mb::IconQuestion)) {
    case answer::Cancel:
        return false;
    case answer::Yes:
        SaveView(session, view);
        break;
    // No, and any other answer, keeps the changes in memory only; the view stays modified.
    default:
        break;
    }
    return true;
}

} // namespace quil
