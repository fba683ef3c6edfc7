#pragma once

#include "storage/ConnectionProvider.h"
#include "storage/DbTableRowset.h"
#include "storage/TableColumns.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace quil {

// The value of a column as the lookup editor shows it: a number in decimal, "true"/"false",
// the text itself; NULL as an empty text.
QString LookupValueText(db::ColumnKind kind, const QVariant& value);

// The usual decimal reading of a typed number: leading blanks, a sign, the leading digits;
// empty or non-numeric text gives 0, and a number too large for 32 bits is held at the limit.
qint32 LeadingDecimal(const QString& text);

// Edits one of the five lookup tables at a time (stakeholders, components, priorities,
// severities, statuses), generically: the columns are discovered from the table, every row is
// an entry of a list in display order, and the editable columns are fields. The setup lists
// dialog is a view of this state. While it exists, the provider's connection stays open.
class LookupTableEditor {
public:
    static constexpr int kPageCount = 5;
    static constexpr int kOrderRetrySeconds = 3;

    // "Stakeholder", "Component", "Priority", "Severity", "Status" for pages 0 to 4.
    static QString TableOfPage(int page);

    explicit LookupTableEditor(ConnectionProvider& provider);

    // ---- the page ----
    // Reads the page's table afresh and starts a new row; any earlier state is dropped.
    void OpenPage(int page);
    int Page() const { return page_; }
    const std::vector<db::TableColumn>& Columns() const { return columns_; }
    // What a user reads for the column ("Name", "Login", "E-mail" ...); a column the program
    // does not know keeps its own name, one without a name its place counted from 1.
    QString ColumnCaption(int column) const;
    // Positions in Columns(), -1 when the table has no such column.
    int SortOrderColumn() const { return sortOrderColumn_; }
    int ReadOnlyColumn() const { return readOnlyColumn_; }
    // Every column gets a field except the sort order and the read-only mark.
    bool HasField(int column) const;

    // ---- entries in display order ----
    int EntryCount() const { return int(entries_.size()); }
    // The value texts of every column of the entry's row.
    const QStringList& EntryTexts(int entry) const { return entries_.at(entry).texts; }
    // The index of the entry's row among the rows read (its bookmark index).
    int EntryData(int entry) const { return entries_.at(entry).data; }
    bool EntryReadOnly(int entry) const { return entries_.at(entry).readOnly; }

    // ---- the current entry and the fields ----
    int Current() const { return current_; }
    bool InNewRowMode() const { return newRow_; }
    bool ValuesChanged() const { return valuesChanged_; }
    bool OrderChanged() const { return orderChanged_; }
    // The latest entry written by a commit, -1 when none since the page opened.
    int LastCommittedEntry() const { return lastCommitted_; }

    const QString& FieldText(int column) const { return fieldTexts_.at(column); }
    // A field takes input when its column is writable and the row is not read-only.
    bool FieldEnabled(int column) const;
    // The person typed into a field.
    void SetFieldText(int column, const QString& text);
    bool CanMoveUp() const;
    bool CanMoveDown() const;
    bool CanDelete() const;

    // ---- operations; each returns false when it stopped on a refused write ----
    // Commits, then shows the entry's row in the fields.
    bool SelectEntry(int entry);
    // Shows the entry's row in the fields without committing.
    void LoadEntry(int entry);
    // Writes the fields as a new row or over the current row when they changed. A refusal
    // is reported with the engine's message; the fields keep what was typed.
    bool CommitPendingChanges();
    // Commits, then goes on: the next entry, or a new row after the last one.
    bool Save();
    // Commits, then empties the fields for a new row.
    bool New();
    // Asks message 121, then deletes the current row; the next entry (or a new row) follows.
    bool DeleteCurrent();
    // Moves the current entry one place up (-1) or down (+1) in the display order.
    void MoveCurrent(int step);
    // Writes sys_sortorder 0, 1, 2, ... in display order where a row holds another value,
    // in one transaction retried under the user's control.
    bool SaveOrder();
    // Commits and saves the order: what leaving the page or the dialog requires.
    bool Finish();
    // Finishes, then opens the page (the same one again to reread it).
    bool SwitchPage(int page);

private:
    struct Entry {
        int data = -1;
        QStringList texts;
        bool readOnly = false;
    };

    db::Session& Connection();
    HRESULT OpenRowset();
    void ReadRows();
    Entry CurrentRowEntry(int data) const;
    db::Record RecordToWrite() const;
    void PositionOn(int entry);
    void ClearFields();

    ConnectionProvider& provider_;
    ScopedCount keepOpen_;
    int page_ = -1;
    QString table_;
    std::vector<db::TableColumn> columns_;
    int sortOrderColumn_ = -1;
    int readOnlyColumn_ = -1;
    db::TableRowset rowset_;
    std::vector<db::TableRowset::Bookmark> bookmarks_;
    std::vector<Entry> entries_;
    std::vector<QString> fieldTexts_;
    int current_ = -1;
    int lastCommitted_ = -1;
    bool newRow_ = true;
    bool valuesChanged_ = false;
    bool orderChanged_ = false;
};

} // namespace quil
