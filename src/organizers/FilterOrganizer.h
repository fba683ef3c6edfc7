#pragma once

#include "base/CommandIds.h"
#include "storage/ConnectionProvider.h"

#include <QString>
#include <optional>
#include <vector>

namespace quil {

// The values of the current defect that the "same ..." items of the pick lists compare with.
struct PickListDefect {
    qint32 toId = 0;
    qint32 componentId = 0;
    qint32 priorityId = 0;
    qint32 severityId = 0;
};

// The text that choosing pick-list item `command` (cmd::PickLoggedIn to cmd::PickNotEqual)
// inserts into a filter text: a column as the filter language names it, an operator as it
// reads, the keyword "@loggedInId", or a whole condition ("same ..." for the current defect's
// value, "today" for a change since midnight). Empty for a "same ..." item without a current
// defect, and for a number that is no item.
QString FilterPickText(CommandId command, const std::optional<PickListDefect>& current);

// The editing of the filters the logged-in user may see, headless: the list sorted by name,
// the fields of the current row, and the dialog's commands. The Organize Filters dialog is a
// view of this state. While it exists, the provider's connection stays open.
class FilterOrganizer {
public:
    // The filter a new database starts with: it can be viewed and copied, never changed.
    static constexpr qint32 kDefaultFilterId = 1;

    struct Row {
        qint32 id = 0;
        QString name;
        bool isPrivate = false;
        QString text;
    };

    FilterOrganizer(ConnectionProvider& provider, qint32 loggedInId);

    // Reads the list afresh (public filters and the user's own, sorted by name without regard
    // to case) and loads its first row; without rows nothing is loaded. When the list cannot be
    // read, the one shown and the fields stay as they were.
    void Fill();

    int RowCount() const { return int(rows_.size()); }
    const Row& RowAt(int row) const { return rows_.at(row); }
    int Current() const { return current_; }

    // ---- the fields ----
    const QString& Name() const { return name_; }
    bool Private() const { return private_; }
    const QString& Text() const { return text_; }
    // Name, "Private", "&Delete", "&Save" and the filter text take input only while a row
    // other than the default filter is loaded.
    bool FieldsEnabled() const;
    bool CanCopy() const { return current_ >= 0; }
    void SetName(const QString& name) { name_ = name; }
    void SetPrivate(bool on) { private_ = on; }
    void SetText(const QString& text) { text_ = text; }

    // ---- operations; those returning bool give false when they stopped on a refusal ----
    // Shows the row in the fields without saving.
    void LoadRow(int row);
    // Leaving a row: saves the current row, then loads `row`. When the save is refused the
    // current row stays, with what was typed.
    bool SelectRow(int row);
    // Saves the fields into the current row when they differ from it (operation context
    // "Saving filter data"). A filter text the list could not run is reported with the
    // engine's message and not saved. A filter deleted meanwhile (no row, or another id)
    // refills the list and fails with the contract message "filter was deleted from the
    // database"; any other failure to read it back is the database's own, and the fields keep
    // what was typed.
    bool SaveCurrent();
    // "&Save" (operation context "user clicked 'save' button").
    bool Save();
    // "&Exit": saves the current row, if any; true when the dialog may close.
    bool Exit();
    // "&Copy" (operation context "copying filter data"): a new private filter from the fields
    // as shown, named "*" + name; then the list is read again and its first row loaded.
    bool Copy();
    // "&Delete" (operation context "Deleting filter"): asks message 115, deletes the row,
    // reads the list again and loads its first row. A filter deleted meanwhile refills the
    // list and fails with the contract message of the operation; any other failure is the
    // database's own and changes nothing.
    void Delete();

private:
    db::Session& Connection();
    bool FieldsDiffer() const;
    bool TextIsRunnable();
    void ClearFields();
    [[noreturn]] void FailAsGone(const char* contractText);

    ConnectionProvider& provider_;
    ScopedCount keepOpen_;
    qint32 loggedInId_ = 0;
    std::vector<Row> rows_;
    int current_ = -1;
    QString name_;
    bool private_ = false;
    QString text_;
};

} // namespace quil
