/*
 * Keeps the organize views dialog's state over one session. Refill reads the views visible to the
 * logged-in user into rows_, sorted by name, and LoadRow copies one row into the name and private
 * fields. SaveRow, Copy and Delete write back with SQL, first rechecking through ViewIsVisible
 * that the view still exists for this user. changed_ and deleted_ collect the affected ids, and
 * each Copy, Delete or vanished view rereads the list and loads its first row.
 */
#include "ViewOrganizer.h"

#include "base/Check.h"
#include "base/ContextTrace.h"
#include "base/MessageIds.h"
#include "base/Result.h"
#include "base/UserPrompt.h"
#include "filters_views/FilterCatalogue.h"
#include "filters_views/ViewSettings.h"
#include "storage/DbQuery.h"
#include "storage/DbReports.h"
#include "storage/DbSession.h"

#include <algorithm>

namespace quil {
namespace {

const char* const kViewGoneOnSave = "view was deleted from the database";
const char* const kViewGoneOnDelete =
    "Database has been modified externally, view no longer exists.";

// Cuts a name to its width in characters, never inside a surrogate pair.
QString CutName(const QString& name) {
    constexpr int width = limits::kViewName;
    if (name.size() <= width)
        return name;
    return name.left(name.at(width - 1).isHighSurrogate() ? width - 1 : width);
}

} // namespace

ViewOrganizer::ViewOrganizer(db::Session& session, qint32 loggedInId)
    : session_(session), loggedInId_(loggedInId) {}

void ViewOrganizer::Open() {
    Refill();
}

bool ViewOrganizer::FieldsEnabled() const {
    return selected_ >= 0 && rows_.at(std::size_t(selected_)).id != kDefaultViewId;
}

void ViewOrganizer::LoadRow(int row) {
    // An out-of-range row, such as -1 from an empty list, clears both the selection and the
    // fields.
    if (row < 0 || row >= int(rows_.size())) {
        selected_ = -1;
        name_.clear();
        private_ = false;
        return;
    }
    selected_ = row;
    name_ = rows_[std::size_t(row)].name;
    private_ = rows_[std::size_t(row)].isPrivate;
}

void ViewOrganizer::SaveRow(int row) {
    ContextGuard context("Saving view data");
    check::precondition(row >= 0 && row < int(rows_.size()), "no item selected");
    OrganizedView& shown = rows_[std::size_t(row)];
    // The fields belong to the selected row; another row has nothing typed for it.
    if (row != selected_ || shown.id == kDefaultViewId)
        return;
    if (name_ == shown.name && private_ == shown.isPrivate)
        return;
    // Only a change from public to private asks; declining reloads the row, discarding both typed
    // fields.
    if (private_ && !shown.isPrivate &&
        ShowMessage(msg::MakeViewPrivate, mb::YesNo | mb::IconQuestion) != answer::Yes) {
        LoadRow(row);
        return;
    }
    // The assertion throws after the refill, so the UPDATE below is never reached for a view that
    // has vanished.
    if (!ViewIsVisible(shown.id)) {
        // The list shows what is left, so that the dialog goes on with views that exist.
        deleted_.insert(shown.id);
        Refill();
        check::assertion(false, kViewGoneOnSave);
    }
    const QString name = CutName(name_);
    // Owner 0 makes the view public, matching Refill's UserId=0 test; a private view belongs to
    // the logged-in user.
    const qint32 owner = private_ ? loggedInId_ : 0;
    CHResult stored =
        session_.Execute(QStringLiteral("UPDATE Views SET Viewname=?, UserId=? WHERE Id=?"),
                         {name, owner, shown.id});
    // Check throws on a failed UPDATE before the row or the fields are touched, so SelectRow never
    // loads the new row and the typed text stays.
    stored.Check();
    shown.name = name;
    shown.isPrivate = private_;
    name_ = name;
    changed_.insert(shown.id);
}

void ViewOrganizer::SelectRow(int row) {
    if (row == selected_)
        return;
    if (selected_ >= 0)
        SaveRow(selected_);
    LoadRow(row);
}

void ViewOrganizer::SaveSelected() {
    if (selected_ >= 0)
        SaveRow(selected_);
}

void ViewOrganizer::Copy() {
    if (selected_ < 0)
        return;
    ContextGuard context("Copying view");
    const qint32 sourceId = rows_[std::size_t(selected_)].id;
    // The copy is named from the field, not the saved name, so an unsaved rename carries into the
    // copy.
    const QString copyName = CutName(QStringLiteral("*") + name_);
    // The view row and its columns come together or not at all: a copy without its columns
    // would show the default layout in their place.
    const bool copied = RunInTransaction(
        [this, sourceId, &copyName](db::Session& session) {
            CHResult inserted = session.Execute(
                QStringLiteral("INSERT INTO Views (Viewname, UserId) VALUES (?, ?)"),
                {copyName, loggedInId_});
            inserted.Check();
            qint32 copyId = 0;
            CHResult identified = session.LastInsertId(copyId);
            identified.Check();
            ViewSettings columns;
            // When ReadViewOnce yields nothing, the copy is written without any column rows.
            if (ReadViewOnce(session, sourceId, columns)) {
                columns.viewId = copyId;
                WriteView(session, columns);
            }
            return true;
        },
        session_, true, kViewRetrySeconds);
    // A failed or abandoned transaction leaves the list and the selection as they were.
    if (copied)
        Refill();
}

void ViewOrganizer::Delete() {
    ContextGuard context("Deleting view");
    check::precondition(selected_ >= 0, "No item selected.");
    const qint32 viewId = rows_[std::size_t(selected_)].id;
    if (viewId == kDefaultViewId)
        return;
    if (ShowMessage(msg::DeleteView, mb::YesNo | mb::IconQuestion) != answer::Yes)
        return;
    bool gone = false;
    // The columns go first, so a view deleted meanwhile leaves none of its columns behind; and
    // together with the view, so a failure never leaves a view without its columns.
    const bool deleted = RunInTransaction(
        [this, viewId, &gone](db::Session& session) {
            CHResult columnsDeleted =
                session.Execute(QStringLiteral("DELETE FROM ViewColumns WHERE ViewId=?"), {viewId});
            columnsDeleted.Check();
            // Visibility is tested after the columns are deleted, in the same transaction, so a
            // vanished view's stray columns are still removed.
            gone = !ViewIsVisible(viewId);
            if (!gone) {
                CHResult viewDeleted =
                    session.Execute(QStringLiteral("DELETE FROM Views WHERE Id=?"), {viewId});
                viewDeleted.Check();
            }
            return true;
        },
        session_, true, kViewRetrySeconds);
    if (!deleted)
        return;
    // The id is recorded as deleted even when the view had already vanished, and removed from
    // changed_ so that the two sets never both name it.
    deleted_.insert(viewId);
    changed_.erase(viewId);
    Refill();
    // This throws only after the refill, so the dialog goes on with the views that remain.
    check::assertion(!gone, kViewGoneOnDelete);
}

void ViewOrganizer::Refill() {
    db::Query query;
    CHResult opened = query.Open(
        session_,
        QStringLiteral("SELECT Id, UserId, Viewname FROM Views WHERE UserId=0 OR UserId=?"),
        {loggedInId_});
    opened.Check();
    db::Record record({{"Id", db::FieldKind::Integer},
                       {"UserId", db::FieldKind::Integer},
                       {"Viewname", db::FieldKind::Text}});
    std::vector<OrganizedView> rows;
    HRESULT moved;
    // The loop ends on the first result other than hr::Ok, and Check below then judges that
    // result.
    while ((moved = query.MoveNext()) == hr::Ok) {
        CHResult read = query.Read(record);
        read.Check();
        // Fields are read by position (Id 0, UserId 1, Viewname 2); any nonzero UserId marks the
        // view private.
        rows.push_back({qint32(record.Integer(0)), record.Text(2), record.Integer(1) != 0});
    }
    CHResult ended = moved;
    ended.Check();
    // stable_sort keeps the query's order among names that are equal without regard to case, such
    // as "Bugs" and "bugs".
    std::stable_sort(rows.begin(), rows.end(), [](const OrganizedView& a, const OrganizedView& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    rows_ = std::move(rows);
    LoadRow(rows_.empty() ? -1 : 0);
}

bool ViewOrganizer::ViewIsVisible(qint32 viewId) {
    qint64 count = 0;
    CHResult counted = db::QueryInteger(
        session_,
        QStringLiteral("SELECT COUNT(*) FROM Views WHERE Id=? AND (UserId=0 OR UserId=?)"), count,
        {viewId, loggedInId_});
    counted.Check();
    return count > 0;
}

} // namespace quil
