/*
 * Edits the five lookup tables one page at a time. OpenPage reads the column descriptions and all
 * rows into entries_. Each entry holds its texts and an index (data) into bookmarks_, which
 * locates the row in rowset_. entries_ is kept in display order, while bookmarks_ keeps read
 * order. Edits go to fieldTexts_ and set valuesChanged_, and CommitPendingChanges inserts or
 * updates them before any change of selection. SaveOrder rewrites the sort column as each entry's
 * position inside a transaction. Finish must run before a page is left, because OpenPage discards
 * all pending state.
 */
#include "LookupTableEditor.h"

#include "base/Check.h"
#include "base/ContextTrace.h"
#include "base/ErrorRecord.h"
#include "base/FailureReport.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/Result.h"
#include "base/UserPrompt.h"
#include "storage/DbReports.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

namespace quil {
namespace {

// Bookmarks are stored and compared by value, which relies on this fixed size.
static_assert(sizeof(db::TableRowset::Bookmark) == 4, "unexpected bookmark size");

// These two columns are bookkeeping: HasField keeps them out of the editable fields.
const QLatin1String kSortOrder("sys_sortorder");
const QLatin1String kReadOnly("sys_readonly");

// Jet's yes/no value: true is -1.
constexpr qint64 kFalse = 0;

// Boolean columns are read as integers; every kind other than Integer and Boolean is read as text.
db::FieldKind StoredKind(db::ColumnKind kind) {
    return kind == db::ColumnKind::Integer || kind == db::ColumnKind::Boolean
               ? db::FieldKind::Integer
               : db::FieldKind::Text;
}

// Cuts a typed text to the column's width in characters, never inside a surrogate pair.
QString CutToSize(const QString& text, int size) {
    // A size of 0 or less means no limit. With size 3, "abcdef" becomes "abc".
    if (size <= 0 || text.size() <= size)
        return text;
    int cut = size;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

// Compares names without regard to case and gives -1 when the column is absent.
int IndexOfColumn(const std::vector<db::TableColumn>& columns, QLatin1String name) {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

} // namespace

// Any non-zero boolean, -1 or 1, shows as "true". A null shows as empty.
QString LookupValueText(db::ColumnKind kind, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QString();
    switch (kind) {
    case db::ColumnKind::Integer:
        return QString::number(value.toLongLong());
    case db::ColumnKind::Boolean:
        return value.toLongLong() != kFalse ? QStringLiteral("true") : QStringLiteral("false");
    case db::ColumnKind::Text:
        return value.toString();
    case db::ColumnKind::Other:
        break;
    }
    return QStringLiteral("?? unknown type ??");
}

// Skips leading blanks, takes one optional sign, then digits up to the first non-digit. "  -12abc"
// gives -12, "abc" or "" gives 0, and "99999999999" clamps to 2147483647. kLimit is 2^31, so
// "-2147483648" is still reachable, and capping at every step keeps value from overflowing.
qint32 LeadingDecimal(const QString& text) {
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    constexpr qint64 kLimit = qint64(std::numeric_limits<qint32>::max()) + 1;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i)
        value = std::min(kLimit, value * 10 + (text.at(i).unicode() - '0'));
    if (negative)
        return qint32(std::max(-value, qint64(std::numeric_limits<qint32>::min())));
    return qint32(std::min(value, qint64(std::numeric_limits<qint32>::max())));
}

QString LookupTableEditor::TableOfPage(int page) {
    static const char* const tables[kPageCount] = {"Stakeholder", "Component", "Priority",
                                                   "Severity", "Status"};
    check::assertion(page >= 0 && page < kPageCount, "invalid page number");
    return QString::fromLatin1(tables[page]);
}

// An unnamed column shows as its 1-based number, such as "[3]". Any name ending in "_id" shows as
// "ID"; known names get a caption, and others show as they are.
QString LookupTableEditor::ColumnCaption(int column) const {
    const QString& name = columns_.at(std::size_t(column)).name;
    if (name.isEmpty())
        return FormatText("[%d]", column + 1);
    if (name.endsWith(QLatin1String("_id"), Qt::CaseInsensitive))
        return QStringLiteral("ID");
    static const std::pair<const char*, const char*> captions[] = {
        {"email", "E-mail"},      {"displayname", "Name"},
        {"loginname", "Login"},   {"component", "Component"},
        {"priority", "Priority"}, {"severity", "Severity"},
        {"status", "Status"},     {"statusdescription", "Description"},
    };
    for (const auto& [known, caption] : captions)
        if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(caption);
    return name;
}

LookupTableEditor::LookupTableEditor(ConnectionProvider& provider)
    : provider_(provider), keepOpen_(provider.KeepOpen()) {}

db::Session& LookupTableEditor::Connection() {
    return provider_.GetConnection();
}

// The sort-order and read-only columns are never fields, even when they exist.
bool LookupTableEditor::HasField(int column) const {
    return column >= 0 && column < int(columns_.size()) && column != sortOrderColumn_ &&
           column != readOnlyColumn_;
}

// All state is reset before the database is read, so a failure while reading leaves an empty page,
// not the previous one.
void LookupTableEditor::OpenPage(int page) {
    ContextGuard context("switching pages");
    const QString table = TableOfPage(page);
    page_ = page;
    table_ = table;
    columns_.clear();
    bookmarks_.clear();
    entries_.clear();
    sortOrderColumn_ = readOnlyColumn_ = -1;
    current_ = lastCommitted_ = -1;
    newRow_ = true;
    valuesChanged_ = orderChanged_ = false;

    db::Session& session = Connection();
    CHResult described = db::ReadTableColumns(session, table_, columns_);
    described.Check();
    sortOrderColumn_ = IndexOfColumn(columns_, kSortOrder);
    readOnlyColumn_ = IndexOfColumn(columns_, kReadOnly);
    ClearFields();
    ReadRows();
}

HRESULT LookupTableEditor::OpenRowset() {
    QStringList names;
    for (const db::TableColumn& column : columns_)
        names << column.name;
    return rowset_.Open(Connection(), table_, names);
}

// bookmarks_ follows read order, and each entry's data is its index there, which stays valid
// through the sort below.
void LookupTableEditor::ReadRows() {
    CHResult opened = OpenRowset();
    opened.Check();
    std::vector<std::optional<qint64>> sortValues;
    for (HRESULT moved = rowset_.MoveFirst(); moved == hr::Ok; moved = rowset_.MoveNext()) {
        bookmarks_.push_back(rowset_.GetBookmark());
        entries_.push_back(CurrentRowEntry(int(bookmarks_.size()) - 1));
        std::optional<qint64> sortValue;
        // An empty sort value becomes nullopt, which orders before every number, so unplaced rows
        // come first.
        if (sortOrderColumn_ >= 0 && !entries_.back().texts.at(sortOrderColumn_).isEmpty())
            sortValue = entries_.back().texts.at(sortOrderColumn_).toLongLong();
        sortValues.push_back(sortValue);
    }
    // The display order; rows without a place come first, as the engine sorts them.
    if (sortOrderColumn_ >= 0)
        std::stable_sort(entries_.begin(), entries_.end(),
                         [&sortValues](const Entry& left, const Entry& right) {
                             // Indexed by data, not by position, because the sort moves the
                             // entries while comparing.
                             return sortValues[left.data] < sortValues[right.data];
                         });
}

// Reads whatever row the rowset is on, so the caller must have positioned it.
LookupTableEditor::Entry LookupTableEditor::CurrentRowEntry(int data) const {
    std::vector<db::FieldSpec> specs;
    for (const db::TableColumn& column : columns_)
        specs.push_back({column.name, StoredKind(column.kind), 0});
    db::Record record(std::move(specs));
    CHResult read = rowset_.Read(record);
    read.Check();
    Entry entry;
    entry.data = data;
    for (int i = 0; i < record.Size(); ++i)
        entry.texts << LookupValueText(columns_[i].kind, record.BindValue(i));
    // A row is read-only only when the column exists, is not null and is non-zero.
    entry.readOnly = readOnlyColumn_ >= 0 && !record.IsNull(readOnlyColumn_) &&
                     record.Integer(readOnlyColumn_) != kFalse;
    return entry;
}

void LookupTableEditor::ClearFields() {
    fieldTexts_.assign(columns_.size(), QString());
}

bool LookupTableEditor::FieldEnabled(int column) const {
    // A read-only row locks every field; a new row is never read-only.
    const bool rowReadOnly = !newRow_ && current_ >= 0 && entries_.at(current_).readOnly;
    return HasField(column) && columns_.at(column).writable && !rowReadOnly;
}

void LookupTableEditor::SetFieldText(int column, const QString& text) {
    check::precondition(FieldEnabled(column), "the field takes no input");
    fieldTexts_.at(column) = text;
    valuesChanged_ = true;
}

bool LookupTableEditor::CanMoveUp() const {
    // Moving is barred while a new row is being typed, since it has no entry yet.
    return !newRow_ && current_ > 0;
}

bool LookupTableEditor::CanMoveDown() const {
    return !newRow_ && current_ >= 0 && current_ + 1 < EntryCount();
}

bool LookupTableEditor::CanDelete() const {
    return !newRow_ && current_ >= 0 && !entries_.at(current_).readOnly;
}

void LookupTableEditor::PositionOn(int entry) {
    CHResult moved = rowset_.MoveToBookmark(bookmarks_.at(entries_.at(entry).data));
    moved.Check();
}

// Positions the rowset as a side effect, so a later SetData updates this row.
void LookupTableEditor::LoadEntry(int entry) {
    PositionOn(entry);
    const Entry& shown = entries_.at(entry);
    for (std::size_t i = 0; i < columns_.size(); ++i)
        fieldTexts_[i] = HasField(int(i)) ? shown.texts.at(int(i)) : QString();
    newRow_ = false;
    valuesChanged_ = false;
    current_ = entry;
}

bool LookupTableEditor::SelectEntry(int entry) {
    // When the commit fails, the current entry and its typed values stay.
    if (!CommitPendingChanges())
        return false;
    LoadEntry(entry);
    return true;
}

// The record holds each writable field column, plus the read-only column forced to false; sources
// maps a record field to its column. Columns [id (not writable), name, sys_sortorder,
// sys_readonly] give the fields name and sys_readonly, with sources {1, 3}.
db::Record LookupTableEditor::RecordToWrite() const {
    std::vector<db::FieldSpec> specs;
    std::vector<int> sources;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const db::TableColumn& column = columns_[i];
        if (int(i) == readOnlyColumn_) {
            specs.push_back({column.name, db::FieldKind::Integer, 0});
        } else if (HasField(int(i)) && column.writable) {
            if (column.kind != db::ColumnKind::Integer && column.kind != db::ColumnKind::Text)
                throw std::runtime_error("Unknown datatype");
            specs.push_back({column.name, StoredKind(column.kind), 0});
        } else {
            continue;
        }
        sources.push_back(int(i));
    }
    db::Record record(std::move(specs));
    for (int field = 0; field < record.Size(); ++field) {
        const int column = sources[field];
        if (column == readOnlyColumn_)
            record.SetInteger(field, kFalse);
        else if (columns_[column].kind == db::ColumnKind::Integer)
            record.SetInteger(field, LeadingDecimal(fieldTexts_[column]));
        else
            record.SetText(field, CutToSize(fieldTexts_[column], columns_[column].size));
    }
    return record;
}

bool LookupTableEditor::CommitPendingChanges() {
    if (!valuesChanged_)
        return true;
    // Only CHResult failures are caught. They are reported with the context trace, and
    // valuesChanged_ stays true so the edits survive.
    try {
        ContextGuard context("saving data");
        const db::Record record = RecordToWrite();
        if (newRow_) {
            CHResult inserted = rowset_.Insert(record);
            inserted.Check();
        } else {
            // The rowset may have moved since the entry was loaded, so it is positioned on the
            // entry again.
            if (current_ >= 0)
                PositionOn(current_);
            CHResult updated = rowset_.SetData(record);
            updated.Check();
        }
    } catch (CHResult& failure) {
        failure.MarkHandled();
        ReportDbFailure(failure.RawValue(), TakeContextTrace(true));
        return false;
    }
    valuesChanged_ = false;
    // The bookmark of the row just written, whether inserted or updated.
    const db::TableRowset::Bookmark written = rowset_.GetBookmark();
    if (newRow_) {
        bookmarks_.push_back(written);
        // A new row is appended at the end of the display order.
        entries_.push_back(CurrentRowEntry(int(bookmarks_.size()) - 1));
        newRow_ = false;
        // The new row is given its place in the display order when the order is saved.
        orderChanged_ = true;
        lastCommitted_ = EntryCount() - 1;
    } else {
        int entry = current_;
        // When current_ is -1, the entry is found by matching the written row's bookmark.
        for (int i = 0; entry < 0 && i < EntryCount(); ++i)
            if (bookmarks_[entries_[i].data] == written)
                entry = i;
        check::assertion(entry >= 0, "current list entry has no associated bookmark");
        // Re-reads the stored row, so the list shows the stored forms: cut texts and parsed
        // numbers.
        entries_[entry] = CurrentRowEntry(entries_[entry].data);
        lastCommitted_ = entry;
    }
    return true;
}

// Commits first, then starts an empty new row; orderChanged_ makes SaveOrder give that row a
// place.
bool LookupTableEditor::New() {
    if (!CommitPendingChanges())
        return false;
    ClearFields();
    newRow_ = true;
    valuesChanged_ = false;
    current_ = -1;
    orderChanged_ = true;
    return true;
}

// After a commit, Save moves to the next entry; after the last one, or with none current, it
// starts a new row.
bool LookupTableEditor::Save() {
    if (!CommitPendingChanges())
        return false;
    if (current_ >= 0 && current_ + 1 < EntryCount()) {
        LoadEntry(current_ + 1);
        return true;
    }
    return New();
}

bool LookupTableEditor::DeleteCurrent() {
    // Asked before anything else, even for a new row. Answering No returns false, as a failure
    // does.
    if (ShowMessage(msg::DeleteLookupRecord, mb::YesNo | mb::DefaultSecond) != answer::Yes)
        return false;
    try {
        ContextGuard context("deleting record");
        if (newRow_)
            return false;
        check::assertion(current_ >= 0 && current_ < EntryCount(),
                         "current list entry has no associated bookmark");
        PositionOn(current_);
        CHResult deleted = rowset_.Delete();
        deleted.Check();
    } catch (CHResult& failure) {
        failure.MarkHandled();
        ReportDbFailure(failure.RawValue(), TakeContextTrace(true));
        return false;
    }
    valuesChanged_ = false;
    // bookmarks_ loses one slot, so every data index above it moves down. Removing bookmark 2 of 5
    // turns data 3 and 4 into 2 and 3.
    const int removed = entries_[current_].data;
    bookmarks_.erase(bookmarks_.begin() + removed);
    entries_.erase(entries_.begin() + current_);
    for (Entry& entry : entries_)
        if (entry.data > removed)
            --entry.data;
    // lastCommitted_ follows its entry, and becomes -1 when that entry was deleted.
    if (lastCommitted_ == current_)
        lastCommitted_ = -1;
    else if (lastCommitted_ > current_)
        --lastCommitted_;
    // Deleting the last entry selects the one before it; an emptied list starts a new row.
    if (current_ >= EntryCount())
        --current_;
    if (current_ >= 0) {
        LoadEntry(current_);
    } else {
        const bool started = New();
        // valuesChanged_ was cleared above, so New's commit has nothing to write and cannot fail.
        check::invariant(started, "nothing is pending after a delete");
    }
    return true;
}

// Only the display order changes here; the stored sort values are written by SaveOrder.
void LookupTableEditor::MoveCurrent(int step) {
    const int target = current_ + step;
    check::precondition(!newRow_ && current_ >= 0 && target >= 0 && target < EntryCount(),
                        "no entry to move there");
    std::swap(entries_[current_], entries_[target]);
    if (lastCommitted_ == current_)
        lastCommitted_ = target;
    else if (lastCommitted_ == target)
        lastCommitted_ = current_;
    current_ = target;
    orderChanged_ = true;
}

bool LookupTableEditor::SaveOrder() {
    if (!orderChanged_)
        return true;
    // A table without a sort column has no order to store.
    if (sortOrderColumn_ < 0) {
        orderChanged_ = false;
        return true;
    }
    const QString sortColumn = columns_[sortOrderColumn_].name;
    const auto writeOrder = [this, &sortColumn](db::Session&) {
        // Read inside the transaction, so every comparison and check sees the stored rows.
        CHResult reread = OpenRowset();
        reread.Check();
        for (int i = 0; i < EntryCount(); ++i) {
            // A row another workstation deleted meanwhile has no place to keep.
            if (Failed(rowset_.MoveToBookmark(bookmarks_[entries_[i].data]))) {
                ClearLastErrorRecord();
                continue;
            }
            db::Record order({{sortColumn, db::FieldKind::Integer, 0}});
            CHResult read = rowset_.Read(order);
            read.Check();
            // Only rows whose stored value differs are written, which keeps the transaction small.
            if (order.IsNull(0) || order.Integer(0) != i) {
                order.SetInteger(0, i);
                CHResult written = rowset_.SetData(order);
                written.Check();
            }
        }
        return true;
    };
    const bool saved = RunInTransaction(writeOrder, Connection(), true, kOrderRetrySeconds);
    if (!saved) {
        // A rolled-back attempt may have left the rowset holding values that were never
        // stored; read the rows again so that later writes compare against the truth.
        CHResult reread = OpenRowset();
        reread.Check();
        return false;
    }
    // The shown sort texts change only after the transaction succeeded.
    for (int i = 0; i < EntryCount(); ++i)
        entries_[i].texts[sortOrderColumn_] = QString::number(i);
    orderChanged_ = false;
    return true;
}

bool LookupTableEditor::Finish() {
    // If the commit fails, the order is not saved either.
    return CommitPendingChanges() && SaveOrder();
}

bool LookupTableEditor::SwitchPage(int page) {
    // A failed commit or order save keeps the current page open with its state.
    if (!Finish())
        return false;
    OpenPage(page);
    return true;
}

} // namespace quil
