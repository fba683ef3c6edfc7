/*
 * Checks how view settings are read from and written to the viewcolumns table on each database
 * engine, through LoadView and SaveView. Each test starts from a fresh database whose view 1 holds
 * the eighteen default columns. It seeds or alters rows with SQL, then compares the result through
 * KeysOf and ColumnsOf or through the raw stored rows. Retry answers are queued before the call
 * that asks them, so a test can make a read or write fail, answer Retry or Cancel, and then count
 * the prompts shown.
 */
#include "FreshDatabase.h"
#include "ViewTestSupport.h"
#include "filters_views/DefectColumnTable.h"
#include "filters_views/FilterCatalogue.h"
#include "filters_views/ViewSettings.h"
#include "storage/DbQuery.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace quil {
namespace {

using test::ColumnsOf;
using test::KeysOf;
using Kind = test::ScriptedPrompt::Kind;

// Adds two helpers to the fresh database: the loaded default view, and the stored rows of one view
// in a fixed order.
class ViewSettingsStoreFixture : public test::FreshDatabase {
protected:
    // Uses EXPECT rather than ASSERT because an ASSERT cannot be used in a function that returns a
    // value; a failed load still hands back the view.
    ViewSettings LoadedDefault() {
        ViewSettings view;
        EXPECT_TRUE(LoadView(session_, 1, view));
        return view;
    }
    // Ordering by columnid makes entry i the row of column i, so the tests can index the result
    // with column:: constants. Each row's fields come back joined by '|', as the expectations
    // below show.
    QStringList StoredRows(int viewId) {
        return test::Rows(session_, QStringLiteral("SELECT columnid, [name], width, columnorder, "
                                                   "sortorder, descending, invisible FROM "
                                                   "viewcolumns WHERE viewid=%1 ORDER BY columnid")
                                        .arg(viewId));
    }
};
using ViewSettingsStoreTest = test::OnEachEngine<ViewSettingsStoreFixture>;
// File only: the obstacle to a save is an SQLite trigger, and only a file holds a caption
// longer than its column.
using ViewSettingsStoreFileTest = test::OnFileOnly<ViewSettingsStoreFixture>;

TEST_P(ViewSettingsStoreTest, TheDefaultViewLoadsInColumnIdOrderWithItsSortKeys) {
    ViewSettings view;
    // Set before the load so the test shows that loading clears the modified flag.
    view.modified = true;
    ASSERT_TRUE(LoadView(session_, 1, view));
    EXPECT_EQ(view.viewId, 1);
    EXPECT_FALSE(view.modified);
    QStringList names;
    for (std::size_t i = 0; i < view.columns.size(); ++i) {
        names << view.columns[i].Name;
        EXPECT_EQ(view.columns[i].ColumnId, int(i));
        // Of the default columns, only Comments is hidden.
        EXPECT_EQ(view.columns[i].Invisible, i == std::size_t(column::Comments)) << i;
    }
    EXPECT_EQ(names, QStringList({"Id", "Status", "Subject", "To", "From", "Priority", "Severity",
                                  "Component", "Found", "Fixed", "Description", "Opened",
                                  "Modified", "Closed", "Details", "Read", "vFound", "vFixed"}));
    EXPECT_EQ(view.columns[column::Description].Width, 400);
    EXPECT_EQ(view.columns[column::FoundVersion].ColumnOrder, 8);
    // Id (1), Status (2), Component (3), Subject (4), From (5), To (6), all ascending.
    EXPECT_EQ(KeysOf(view), QStringList({"0", "1", "7", "2", "4", "3"}));
}

TEST_P(ViewSettingsStoreTest, SortNumbersWithGapsAndDuplicatesGiveEmptySlotsAndTheLaterColumn) {
    // Column 0 and column 3 both claim key 3: the later one keeps it. Keys 2 and 4 are unused.
    Execute("INSERT INTO viewcolumns (viewid, columnid, [name], width, columnorder, sortorder, "
            "descending, invisible) VALUES (7, 0, 'a', 10, 0, 3, 0, 0), "
            "(7, 1, 'b', 10, 1, 0, -1, 0), (7, 2, 'c', 10, 2, 1, -1, 0), "
            "(7, 3, 'd', 10, 3, 3, -1, 0), (7, 4, 'e', 10, 4, 5, 0, NULL)");
    ViewSettings view;
    ASSERT_TRUE(LoadView(session_, 7, view));
    // A stored sortorder n puts the column into key slot n, and 0 gives no key. The slots run up
    // to the highest number: orders 1, 3 and 5 fill slots one, three and five, while slots two and
    // four come back as -1. A stored descending of -1 reads as true.
    EXPECT_EQ(KeysOf(view), QStringList({"2 desc", "-1", "3 desc", "-1", "4"}));
    EXPECT_TRUE(view.columns[1].Descending) << "stored flags are read even without a key";
    EXPECT_FALSE(view.columns[4].Invisible) << "an unset flag is false";
}

TEST_P(ViewSettingsStoreTest, AViewWithoutColumnsLeavesTheSettingsAsTheyWere) {
    ViewSettings view = LoadedDefault();
    const QStringList columns = ColumnsOf(view);
    const QStringList keys = KeysOf(view);
    // A view id with no rows makes LoadView return false without touching the view or showing a
    // prompt.
    EXPECT_FALSE(LoadView(session_, 99, view));
    EXPECT_EQ(view.viewId, 1);
    EXPECT_EQ(ColumnsOf(view), columns);
    EXPECT_EQ(KeysOf(view), keys);
    EXPECT_TRUE(prompt_.Asks(Kind::Retry).empty());
}

TEST_P(ViewSettingsStoreTest, AnUnreadableViewIsRetriedWithoutLimitUntilCancelled) {
    ViewSettings view = LoadedDefault();
    const QStringList columns = ColumnsOf(view);
    // Renaming the table away makes every read fail until it is renamed back.
    Execute("ALTER TABLE viewcolumns RENAME TO viewcolumns_away");
    // The main window is set, yet the expected prompt reports no owner.
    prompt_.SetMainWindow(true);
    // Nine Retry answers and then a Cancel: a load that keeps failing keeps asking, so ten prompts
    // are shown in all.
    for (int i = 0; i < 9; ++i)
        prompt_.AnswerRetry(answer::Retry);
    prompt_.AnswerRetry(answer::Cancel);

    EXPECT_FALSE(LoadView(session_, 2, view));
    const auto asked = prompt_.Asks(Kind::Retry);
    ASSERT_EQ(asked.size(), 10u) << "more than the eight attempts of a multi-row update";
    EXPECT_EQ(asked[0].retry.countdownSeconds, 3);
    EXPECT_FALSE(asked[0].retry.ownedByMainWindow) << "the dialog has no owner";
    EXPECT_TRUE(asked[0].retry.message.isEmpty()) << "the dialog shows its own text";
    EXPECT_EQ(view.viewId, 1);
    EXPECT_EQ(ColumnsOf(view), columns);
}

TEST_P(ViewSettingsStoreTest, ARetryReadsTheViewOnceItCanBeRead) {
    Execute("ALTER TABLE viewcolumns RENAME TO viewcolumns_away");
    // The action runs when the first Retry is answered, so the second attempt finds the table
    // again and the load succeeds.
    prompt_.AnswerRetry(answer::Retry,
                        [this] { Execute("ALTER TABLE viewcolumns_away RENAME TO viewcolumns"); });
    ViewSettings view;
    ASSERT_TRUE(LoadView(session_, 1, view));
    EXPECT_EQ(view.columns.size(), 18u);
    EXPECT_EQ(KeysOf(view), QStringList({"0", "1", "7", "2", "4", "3"}));
}

TEST_P(ViewSettingsStoreTest, ASavedViewLoadsAsItWasSavedAndTouchesNoOtherView) {
    // Copies view 1's rows as view 2, so the check below can show that the save leaves them
    // untouched.
    Execute("INSERT INTO viewcolumns (viewid, columnid, [name], width, columnorder, sortorder, "
            "descending, invisible) SELECT 2, columnid, [name], width, columnorder, sortorder, "
            "descending, invisible FROM viewcolumns WHERE viewid=1");
    const QStringList otherView = StoredRows(2);
    ViewSettings view = LoadedDefault();
    // After two clicks on Status it is the first key and descending, and Id moves to second place,
    // as the reloaded keys show.
    HeaderClickSort(view, column::Status);
    HeaderClickSort(view, column::Status);
    view.columns[column::Subject].Width = 310;
    view.columns[column::LastRead].Invisible = true;
    view.columns[column::Comments].Invisible = false;
    std::swap(view.columns[0].ColumnOrder, view.columns[1].ColumnOrder);

    // The save writes each key's 1-based slot back as sortorder: Status, the first key, stores 1,
    // and Id, the second, stores 2. True flags store -1 and false flags store 0.
    ASSERT_TRUE(SaveView(session_, view));
    EXPECT_FALSE(view.modified);
    ViewSettings reloaded;
    ASSERT_TRUE(LoadView(session_, 1, reloaded));
    EXPECT_EQ(ColumnsOf(reloaded), ColumnsOf(view));
    EXPECT_EQ(KeysOf(reloaded), QStringList({"1 desc", "0", "7", "2", "4", "3"}));
    // Flags are stored as the old engine stored them.
    EXPECT_EQ(StoredRows(1).mid(0, 3),
              QStringList({"0|Id|60|1|2|0|0", "1|Status|80|0|1|-1|0", "2|Subject|310|2|4|0|0"}));
    // The hidden LastRead column stores invisible as -1, and with no key its sortorder is 0.
    EXPECT_EQ(StoredRows(1).at(column::LastRead), "15|Read|120|17|0|0|-1");
    EXPECT_EQ(StoredRows(2), otherView);
}

TEST_P(ViewSettingsStoreTest, AColumnWithoutAKeySlotKeepsItsStoredNumber) {
    // Severity takes Status's key 2 when loaded; Status keeps its number nonetheless.
    Execute("UPDATE viewcolumns SET sortorder=2 WHERE viewid=1 AND columnid=6");
    ViewSettings view = LoadedDefault();
    EXPECT_EQ(KeysOf(view), QStringList({"0", "6", "7", "2", "4", "3"}));
    // Status lost slot 2 to Severity on load, yet the save writes its original 2 back, so two rows
    // share sortorder 2.
    ASSERT_TRUE(SaveView(session_, view));
    EXPECT_EQ(test::Rows(session_, "SELECT columnid, sortorder FROM viewcolumns WHERE viewid=1 "
                                   "AND sortorder=2 ORDER BY columnid"),
              QStringList({"1|2", "6|2"}));
}

TEST_F(ViewSettingsStoreFileTest, AFailedSaveLeavesTheViewModifiedAndTheStoredRowsUnchanged) {
    const QStringList stored = StoredRows(1);
    // The trigger aborts every insert, so a save that deletes the view's rows before inserting
    // them again fails partway through.
    Execute("CREATE TRIGGER refuse BEFORE INSERT ON viewcolumns "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ViewSettings view = LoadedDefault();
    view.columns[column::Subject].Width = 333;
    // Answering Cancel at the first retry prompt ends the save as failed.
    prompt_.AnswerRetry(answer::Cancel);

    EXPECT_FALSE(SaveView(session_, view));
    // The failed save keeps modified true, so the change is still unsaved, and no transaction is
    // left open.
    EXPECT_TRUE(view.modified);
    EXPECT_EQ(StoredRows(1), stored) << "the deleted rows must come back with the rollback";
    EXPECT_FALSE(session_.InTransaction());
    const auto asked = prompt_.Asks(Kind::Retry);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].retry.countdownSeconds, 3);
}

TEST_F(ViewSettingsStoreFileTest, ASaveRetriedAfterTheObstacleIsGoneStores) {
    Execute("CREATE TRIGGER refuse BEFORE INSERT ON viewcolumns "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ViewSettings view = LoadedDefault();
    view.columns[column::Subject].Width = 333;
    view.modified = true;
    // Dropping the trigger when Retry is answered lets the second attempt insert all eighteen
    // rows.
    prompt_.AnswerRetry(answer::Retry, [this] { Execute("DROP TRIGGER refuse"); });

    EXPECT_TRUE(SaveView(session_, view));
    EXPECT_FALSE(view.modified);
    EXPECT_EQ(StoredRows(1).at(column::Subject), "2|Subject|333|2|4|0|0");
    EXPECT_EQ(StoredRows(1).size(), 18);
}

TEST_P(ViewSettingsStoreTest, AViewThatWasNeverLoadedIsNotSaved) {
    ViewSettings view;
    view.columns.resize(3);
    view.modified = true;
    // The view was never loaded, so SaveView refuses it and leaves modified set. The count shows
    // that no rows were written for any view other than 1.
    EXPECT_FALSE(SaveView(session_, view));
    EXPECT_TRUE(view.modified);
    EXPECT_EQ(test::Rows(session_, "SELECT count(*) FROM viewcolumns WHERE viewid<>1"),
              QStringList({"0"}));
}

// Letters that take two bytes each in UTF-8, so a text of n of them is 2n bytes long.
QString Letters(int count, int first = 0) {
    // The letter set is cycled: first shifts the starting letter so that texts of equal length
    // differ, and the index wraps modulo the set's size.
    const QString letters = QStringLiteral(u"\u00E4\u00F6\u00FC\u00C4\u00D6\u00DC\u00DF\u00E9");
    QString text;
    for (int i = first; i < first + count; ++i)
        text += letters[i % letters.size()];
    return text;
}

// Returns the text of the entry with this id, or a marker that no real entry has, so a missing
// entry fails the comparison with a readable value.
QString EntryText(const std::vector<ComboEntry>& entries, qint32 id) {
    for (const ComboEntry& entry : entries)
        if (entry.id == id)
            return entry.text;
    return QStringLiteral("<no entry>");
}

// Filter and view texts count characters: at their full widths, in letters beyond ASCII, they
// come back whole from every reader, the filter selects by its whole text, and saving the view
// writes its captions back as read. Only a caption longer than its width is cut when written,
// and never inside a surrogate pair.
TEST_F(ViewSettingsStoreFileTest, NonAsciiTextsAtFullWidthAreReadAppliedAndSavedWhole) {
    const QString literal = Letters(245);
    const QString filterText = QStringLiteral("subject='%1'").arg(literal);
    // "subject=" and the two quotes add ten characters, so 245 letters give 255 characters, which
    // is 500 bytes in UTF-8.
    ASSERT_EQ(filterText.size(), 255);
    const QString filterName = Letters(50, 1);
    const QString viewName = Letters(50, 2);
    const QString caption = Letters(50, 3);
    // Sixty letters are longer than the caption column, so the save keeps only the first fifty.
    const QString longCaption = Letters(60, 4);
    // Forty-nine letters are followed by a character outside the Basic Multilingual Plane and then
    // 'x'. QString holds that character as two code units at positions 49 and 50, giving 52 units
    // in all. A cut at fifty would split the pair, so the saved caption stops at 49.
    const QString pairAtTheCut = Letters(49, 5) + QStringLiteral(u"\U0001F41E") + u'x';

    ASSERT_EQ(session_.Execute("INSERT INTO filter (userid, filtername, filtertext) "
                               "VALUES (0, ?, ?)",
                               {filterName, filterText}),
              hr::Ok);
    qint64 filterId = 0;
    // The filter's id is assigned by the database, so the test reads it back as the highest one.
    ASSERT_EQ(db::QueryInteger(session_, "SELECT max(id) FROM filter", filterId), hr::Ok);
    ASSERT_EQ(
        session_.Execute("INSERT INTO views (id, userid, viewname) VALUES (5, 0, ?)", {viewName}),
        hr::Ok);
    // View 5 copies view 1's columns, with the three test captions placed in columns 2, 10 and 11,
    // which are Subject, Description and Opened.
    ASSERT_EQ(
        session_.Execute(
            "INSERT INTO viewcolumns (viewid, columnid, [name], width, columnorder, "
            "sortorder, descending, invisible) SELECT 5, columnid, CASE columnid WHEN 2 THEN ? "
            "WHEN 10 THEN ? WHEN 11 THEN ? ELSE [name] END, width, columnorder, "
            "sortorder, descending, invisible FROM viewcolumns WHERE viewid=1",
            {caption, longCaption, pairAtTheCut}),
        hr::Ok);
    // The defect the whole filter selects, and one whose subject is only the start of it.
    ASSERT_EQ(session_.Execute("INSERT INTO defectlist (defect_id, statusid, subject) "
                               "VALUES (77, 1, ?), (78, 1, ?)",
                               {literal, literal.left(100)}),
              hr::Ok);

    const LoadedFilter filter = LoadFilter(session_, qint32(filterId));
    ViewSettings view;
    ASSERT_TRUE(LoadView(session_, 5, view));
    ASSERT_EQ(view.columns.size(), 18u);
    // The captions are taken before the save, so the values compared are those read, not whatever
    // the save leaves in the view.
    const QStringList captionsRead = {view.columns[column::Subject].Name,
                                      view.columns[column::Description].Name,
                                      view.columns[column::Opened].Name};
    ASSERT_TRUE(SaveView(session_, view));
    ViewSettings reloaded;
    ASSERT_TRUE(LoadView(session_, 5, reloaded));
    // The rows come in columnid order: Subject, Description, Opened.
    const QStringList stored = test::Rows(
        session_, "SELECT [name] FROM viewcolumns WHERE viewid=5 AND columnid IN (2, 10, 11) "
                  "ORDER BY columnid");
    ASSERT_EQ(stored.size(), 3);

    struct Case {
        const char* what;
        QString actual;
        QString expected;
    };
    // Both entry lists prefix the name with "::". The applied filter must pick defect 77 only,
    // because 78's subject is just the first hundred letters.
    const Case cases[] = {
        {"filter text", filter.text, filterText},
        {"filter name", filter.name, filterName},
        {"filter entry", EntryText(ReadFilterEntries(session_, 1005), qint32(filterId)),
         "::" + filterName},
        {"view entry", EntryText(ReadViewEntries(session_, 1005), 5), "::" + viewName},
        {"filter applied",
         test::Rows(session_, "SELECT defect_id FROM DefectListQuery WHERE " + filter.text)
             .join(u','),
         "77"},
        {"caption read", captionsRead[0], caption},
        {"caption saved", stored[0], caption},
        {"caption reloaded", reloaded.columns[column::Subject].Name, caption},
        {"long caption read", captionsRead[1], longCaption},
        {"long caption saved", stored[1], longCaption.left(50)},
        {"pair at the cut read", captionsRead[2], pairAtTheCut},
        {"pair at the cut saved", stored[2], pairAtTheCut.left(49)},
    };
    // Every case is checked even after an earlier one fails, each labelled with its name.
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

// Runs each TEST_P above once per engine, named by engine.
INSTANTIATE_TEST_SUITE_P(Engines, ViewSettingsStoreTest, test::BothEngines(), test::EngineName);

} // namespace
} // namespace quil
