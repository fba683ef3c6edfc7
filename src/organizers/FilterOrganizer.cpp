/*
 * Holds the Organize Filters dialog's state without any widgets. Fill reads the visible filters
 * into rows_ sorted by name, and LoadRow copies one row into the editable fields. SaveCurrent,
 * Copy and Delete write back through a TableRowset that ReadBack positions on the row. Before a
 * save or a copy, a filter text must pass CheckFilterText, and names and texts are cut to their
 * column limits. A row that vanished from the database makes FailAsGone refill the list and throw;
 * other database failures leave through CHResult::Check. FilterPickText supplies the snippets that
 * the pick lists insert into a filter text.
 */
#include "FilterOrganizer.h"

#include "base/Check.h"
#include "base/CommandIds.h"
#include "base/ContextTrace.h"
#include "base/ErrorRecord.h"
#include "base/MessageIds.h"
#include "base/Result.h"
#include "base/UserPrompt.h"
#include "defects/ListQuery.h"
#include "filters_views/FilterCatalogue.h"
#include "storage/DbQuery.h"
#include "storage/DbTableRowset.h"

#include <algorithm>

namespace quil {
namespace {

// The order matches FilterRecord and the SELECT in Fill, and the code reads by index: 0 name, 1
// text, 2 Id, 3 UserId.
const QStringList kFilterColumns = {QStringLiteral("Filtername"), QStringLiteral("Filtertext"),
                                    QStringLiteral("Id"), QStringLiteral("UserId")};

// The first `width` characters, never half a surrogate pair.
QString CutTo(const QString& text, int width) {
    // With width 5 and a six-character text whose index 4 is a high surrogate, the cut falls at 4,
    // so the pair is dropped whole.
    if (text.size() <= width)
        return text;
    if (text.at(width - 1).isHighSurrogate())
        --width;
    return text.left(width);
}

// The record used for every read and write of a filter row, laid out by index as kFilterColumns.
db::Record FilterRecord() {
    return db::Record({{QStringLiteral("Filtername"), db::FieldKind::Text},
                       {QStringLiteral("Filtertext"), db::FieldKind::Text},
                       {QStringLiteral("Id"), db::FieldKind::Integer},
                       {QStringLiteral("UserId"), db::FieldKind::Integer}});
}

// Reads filter `id` back for writing. Only a missing row or another id means that someone
// deleted it (false); any other failure, a busy database say, throws as the database's own.
bool ReadBack(db::Session& session, qint32 id, db::TableRowset& rowset, db::Record& record) {
    // Opened with WHERE Id=?, so MoveFirst lands on the one row that will be updated or deleted.
    CHResult result = rowset.Open(session, QStringLiteral("Filter"), kFilterColumns,
                                  QStringLiteral("WHERE Id=?"), {id});
    result.Check();
    result = rowset.MoveFirst();
    if (result.Is(hr::EndOfRowset))
        return false;
    result.Check();
    result = rowset.Read(record);
    result.Check();
    // Index 2 is the Id column; a different id counts as the row being gone.
    return record.Integer(2) == id;
}

// A condition on the automation dates as stored: days since 1899-12-30 (Julian day
// 2415018.5), local time.
const QString kChangedToday =
    QStringLiteral("modified>=julianday('now','localtime','start of day')-2415018.5");

} // namespace

QString FilterPickText(CommandId command, const std::optional<PickListDefect>& current) {
    // Uses a pointer to a member of the current defect: a toId of 42 gives "toid=42". Without a
    // current defect it gives an empty string.
    auto same = [&current](const char* column, qint32 PickListDefect::*value) {
        return current ? QStringLiteral("%1=%2").arg(QLatin1String(column)).arg((*current).*value)
                       : QString();
    };
    switch (command) {
    case cmd::PickLoggedIn:
        return QStringLiteral("@loggedInId");
    case cmd::PickSameUser:
        return same("toid", &PickListDefect::toId);
    case cmd::PickSameComponent:
        return same("componentid", &PickListDefect::componentId);
    case cmd::PickSamePriority:
        return same("priorityid", &PickListDefect::priorityId);
    case cmd::PickSameSeverity:
        return same("severityid", &PickListDefect::severityId);
    case cmd::PickToday:
        return kChangedToday;
    case cmd::PickStatusId:
        return QStringLiteral("statusid");
    case cmd::PickPriorityId:
        return QStringLiteral("priorityid");
    case cmd::PickSeverityId:
        return QStringLiteral("severityid");
    case cmd::PickToDisplayName:
        return QStringLiteral("[To].displayname");
    case cmd::PickToEmail:
        return QStringLiteral("[To].eMail");
    case cmd::PickToId:
        return QStringLiteral("toid");
    case cmd::PickFromDisplayName:
        return QStringLiteral("[From].displayname");
    case cmd::PickFromEmail:
        return QStringLiteral("[From].eMail");
    case cmd::PickFromId:
        return QStringLiteral("fromid");
    case cmd::PickStatus:
        return QStringLiteral("status");
    case cmd::PickPriority:
        return QStringLiteral("priority");
    case cmd::PickSeverity:
        return QStringLiteral("severity");
    case cmd::PickEqual:
        return QStringLiteral("=");
    case cmd::PickGreater:
        return QStringLiteral(">");
    case cmd::PickLess:
        return QStringLiteral("<");
    case cmd::PickGreaterOrEqual:
        return QStringLiteral(">=");
    case cmd::PickLessOrEqual:
        return QStringLiteral("<=");
    case cmd::PickNotEqual:
        return QStringLiteral("<>");
    // Any command outside the pick-list items inserts nothing.
    default:
        return {};
    }
}

// keepOpen_ holds the provider's KeepOpen value for as long as the organizer lives.
FilterOrganizer::FilterOrganizer(ConnectionProvider& provider, qint32 loggedInId)
    : provider_(provider), keepOpen_(provider.KeepOpen()), loggedInId_(loggedInId) {}

db::Session& FilterOrganizer::Connection() {
    return provider_.GetConnection();
}

// Public filters have UserId 0; private ones carry their owner's id.
void FilterOrganizer::Fill() {
    db::Query query;
    CHResult opened =
        query.Open(Connection(),
                   QStringLiteral("SELECT Filtername, Filtertext, Id, UserId FROM Filter "
                                  "WHERE UserId=0 OR UserId=?"),
                   {loggedInId_});
    opened.Check();
    db::Record record = FilterRecord();
    // Read aside: a list that cannot be read leaves the one shown, and what was typed, as it was.
    std::vector<Row> rows;
    HRESULT moved;
    // Reads until MoveNext returns anything but Ok. That last code is checked too, so a failure
    // mid-way throws before rows_ is replaced.
    while ((moved = query.MoveNext()) == hr::Ok) {
        CHResult read = query.Read(record);
        read.Check();
        // A filter is private exactly when its UserId is non-zero.
        rows.push_back(
            {qint32(record.Integer(2)), record.Text(0), record.Integer(3) != 0, record.Text(1)});
    }
    CHResult ended = moved;
    ended.Check();
    // A stable sort keeps database order between names that differ only in case, such as "Open"
    // and "open".
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    rows_ = std::move(rows);
    // With an empty list, -1 clears the fields and leaves no row current.
    LoadRow(rows_.empty() ? -1 : 0);
}

bool FilterOrganizer::FieldsEnabled() const {
    // Nothing is editable without a current row, or while the default filter is shown.
    return current_ >= 0 && rows_.at(current_).id != kDefaultFilterId;
}

void FilterOrganizer::ClearFields() {
    current_ = -1;
    name_.clear();
    private_ = false;
    text_.clear();
}

void FilterOrganizer::LoadRow(int row) {
    // -1 is allowed and means no row.
    check::precondition(row >= -1 && row < RowCount(), "no such row");
    ClearFields();
    if (row < 0)
        return;
    current_ = row;
    name_ = rows_[row].name;
    private_ = rows_[row].isPrivate;
    text_ = rows_[row].text;
}

bool FilterOrganizer::SelectRow(int row) {
    // Choosing the row already shown neither saves nor reloads, so edits in progress stay.
    if (row == current_)
        return true;
    // A refused save returns false before LoadRow, so the current row and its typed fields stay.
    if (current_ >= 0 && !SaveCurrent())
        return false;
    LoadRow(row);
    return true;
}

bool FilterOrganizer::FieldsDiffer() const {
    const Row& row = rows_.at(current_);
    return name_ != row.name || private_ != row.isPrivate || text_ != row.text;
}

bool FilterOrganizer::TextIsRunnable() {
    // Checks the text as it would be stored, after cutting, so a text that passes is the text that
    // gets written.
    const QString text = CutTo(text_, limits::kFilterText);
    CHResult checked = CheckFilterText(Connection(), text, loggedInId_);
    // Success and every other failure code go to Check, which lets success through.
    if (!checked.Is(hr::CommandTextError)) {
        // Only the text's own faults are refusals; a database that cannot answer is reported
        // as the database's failure.
        checked.Check();
        return true;
    }
    // The failed run's error record supplies the engine's explanation; without one, only the fixed
    // sentence is shown.
    const std::optional<ErrorRecord> record = TakeLastErrorRecord();
    Prompt().MessageBox(QStringLiteral("The filter cannot be saved: the defect list could not "
                                       "run its text.\n\n") +
                            (record ? record->description : QString()),
                        mb::Ok | mb::IconWarning);
    return false;
}

void FilterOrganizer::FailAsGone(const char* contractText) {
    // The row is gone for everyone: the list is read again, so the dialog goes on without it.
    ClearLastErrorRecord();
    Fill();
    throw check::assertion_failed(contractText);
}

bool FilterOrganizer::SaveCurrent() {
    ContextGuard context("Saving filter data");
    check::assertion(current_ >= 0, "no item selected");
    const Row& row = rows_.at(current_);
    // The default filter is only viewed and copied here.
    if (row.id == kDefaultFilterId || !FieldsDiffer())
        return true;
    // The text first: a person who agreed to hide the filter is not asked again after fixing it.
    if (!TextIsRunnable())
        return false;
    // Answering No to making the filter private reloads the whole stored row, which discards the
    // other edits too. It still returns true, so the caller goes on, for instance to the next row.
    if (private_ && !row.isPrivate &&
        ShowMessage(msg::MakeFilterPrivate, mb::YesNo | mb::IconQuestion) != answer::Yes) {
        LoadRow(current_);
        return true;
    }

    db::TableRowset rowset;
    db::Record record = FilterRecord();
    // FailAsGone never returns, so the write below only runs on the row just read back.
    if (!ReadBack(Connection(), row.id, rowset, record))
        FailAsGone("filter was deleted from the database");

    // rows_ is updated only after SetData succeeds, so a failed write leaves the list and the
    // typed fields as they were.
    const Row saved{row.id, CutTo(name_, limits::kFilterName), private_,
                    CutTo(text_, limits::kFilterText)};
    record.SetText(0, saved.name);
    record.SetText(1, saved.text);
    // Making a filter private stores the logged-in user's id as its owner; a public filter stores
    // 0.
    record.SetInteger(3, saved.isPrivate ? loggedInId_ : 0);
    CHResult stored = rowset.SetData(record);
    stored.Check();
    rows_[current_] = saved;
    // Reloads from the saved row, so the fields show the cut values and FieldsDiffer becomes
    // false.
    LoadRow(current_);
    return true;
}

bool FilterOrganizer::Save() {
    ContextGuard context("user clicked 'save' button");
    check::assertion(current_ >= 0, "no filter selected");
    return SaveCurrent();
}

bool FilterOrganizer::Exit() {
    // With nothing selected there is nothing to save, and the dialog may close at once.
    return current_ < 0 || SaveCurrent();
}

bool FilterOrganizer::Copy() {
    ContextGuard context("copying filter data");
    check::assertion(current_ >= 0, "no item selected");
    if (!TextIsRunnable())
        return false;
    db::Query source;
    CHResult read = source.Open(Connection(), QStringLiteral("SELECT Id FROM Filter WHERE Id=?"),
                                {rows_.at(current_).id});
    read.Check();
    source.Close();

    db::TableRowset rowset;
    // The condition 1 = 0 opens the table with no rows, only to insert into it.
    CHResult opened = rowset.Open(
        Connection(), QStringLiteral("Filter"),
        {QStringLiteral("Filtername"), QStringLiteral("Filtertext"), QStringLiteral("UserId")},
        QStringLiteral("WHERE 1 = 0"));
    opened.Check();
    db::Record copy({{QStringLiteral("Filtername"), db::FieldKind::Text},
                     {QStringLiteral("Filtertext"), db::FieldKind::Text},
                     {QStringLiteral("UserId"), db::FieldKind::Integer}});
    // The prefix is added before the cut: "Open bugs" becomes "*Open bugs", shortened to the name
    // limit if needed.
    copy.SetText(0, CutTo(QLatin1Char('*') + name_, limits::kFilterName));
    copy.SetText(1, CutTo(text_, limits::kFilterText));
    // A copy always belongs to the logged-in user, whatever the source's owner.
    copy.SetInteger(2, loggedInId_);
    CHResult inserted = rowset.Insert(copy);
    inserted.Check();
    // The refill loads the first row by name, not necessarily the new copy.
    Fill();
    return true;
}

void FilterOrganizer::Delete() {
    ContextGuard context("Deleting filter");
    check::assertion(current_ >= 0, "No item selected.");
    const qint32 id = rows_.at(current_).id;
    // The default filter is left alone without a message.
    if (id == kDefaultFilterId)
        return;
    if (ShowMessage(msg::DeleteFilter, mb::YesNo | mb::IconQuestion) != answer::Yes)
        return;
    constexpr const char* kGone = "Database has been modified externally, filter no longer exists.";
    db::TableRowset rowset;
    db::Record record = FilterRecord();
    if (!ReadBack(Connection(), id, rowset, record))
        FailAsGone(kGone);
    // ReadBack has already positioned the rowset on the row being deleted.
    CHResult deleted = rowset.Delete();
    deleted.Check();
    Fill();
}

} // namespace quil
