/*
 * Tests the view organizer against a fresh database on each engine. The fixture adds four views
 * beside the default view with id 1 and opens the organizer for user 1001. Helpers read the
 * organizer's rows and the stored tables side by side. Tests drive the organizer in the dialog's
 * order: LoadRow fills the fields, SetNameField and SetPrivateField edit them, then SaveRow, Copy
 * or Delete act on the row. A scripted prompt answers the organizer's questions. Triggers that
 * abort inserts or deletes, and a second session that deletes rows, put failures midway through an
 * operation to show that copies and deletes happen whole or not at all, and that contract failures
 * carry their context trace.
 */
#include "organizers/ViewOrganizer.h"
#include "base/Check.h"
#include "base/ContextTrace.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/UserPrompt.h"
#include "filters_views/FilterCatalogue.h"
#include "filters_views/FreshDatabase.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <optional>

namespace quil {
namespace {

using Kind = test::ScriptedPrompt::Kind;

// The user the organizer serves. Views stored with userid 1001 are hers and show as private;
// userid 0 marks a public view, as the save cases below show by switching between the two.
constexpr qint32 kAnna = 1001;

class ViewOrganizerFixture : public test::FreshDatabase {
protected:
    void SetUp() override {
        FreshDatabase::SetUp();
        // When the base setup reports Stopped, return before touching any table or opening the
        // organizer.
        if (Stopped())
            return;
        // Two public views, one of Anna's and one of another user, which she never sees; they
        // take the ids 2 to 5 from the counter, which the server would not move past ids given.
        Execute("INSERT INTO views (userid, viewname) VALUES (0, 'Bugs'), "
                "(1001, 'mine'), (1002, 'theirs'), (0, 'alpha')");
        // Pins the ids the cases rely on. The default view holds id 1, so 'Bugs', 'mine', 'theirs'
        // and 'alpha' take 2 to 5, and 'alpha', inserted fourth, must be 5.
        ASSERT_EQ(Stored("viewname='alpha'"), QStringList({"5|0|alpha"}));
        // Open reads the list and loads its first row. Tests that change tables afterwards call
        // Open again when they need the list read anew.
        organizer_.Open();
    }

    // The rows as the list shows them: name, "*" for a private view.
    QStringList Shown() const {
        // Keeps the organizer's own row order, so comparing with an expected list also checks the
        // sorting. For example, the private view 'mine' shows as 'mine|*'.
        QStringList shown;
        for (const OrganizedView& view : organizer_.Rows())
            shown << view.name + (view.isPrivate ? QStringLiteral("|*") : QString());
        return shown;
    }
    // Finds a row's index by its shown name. A missing name fails the test and returns -1, which
    // LoadRow takes as no row.
    int RowOf(const QString& name) const {
        const auto& rows = organizer_.Rows();
        for (std::size_t row = 0; row < rows.size(); ++row)
            if (rows[row].name == name)
                return int(row);
        ADD_FAILURE() << "no row " << name.toStdString();
        return -1;
    }
    // Reads the views table through the same session, as 'id|userid|viewname' ordered by id; the
    // default condition 1=1 takes every row.
    QStringList Stored(const QString& where = QStringLiteral("1=1")) {
        return test::Rows(session_,
                          "SELECT id, userid, viewname FROM views WHERE " + where + " ORDER BY id");
    }
    // Orders a view's column rows by columnid, so the columns of two views compare line by line.
    QStringList StoredColumns(qint32 viewId) {
        return test::Rows(session_, QStringLiteral("SELECT columnid, [name], width, columnorder, "
                                                   "sortorder, descending, invisible FROM "
                                                   "viewcolumns WHERE viewid=%1 ORDER BY columnid")
                                        .arg(viewId));
    }
    // A second workstation on the same file.
    void DeleteElsewhere(qint32 viewId) {
        // A separate session on the same file deletes the row, leaving the organizer's list
        // holding a view that no longer exists.
        db::Session other;
        ASSERT_EQ(other.Open(path_), hr::Ok);
        ASSERT_EQ(other.Execute(QStringLiteral("DELETE FROM views WHERE id=?"), {viewId}), hr::Ok);
    }
    // The text of the contract failure `operation` throws, with the contexts it passed.
    template <typename Failure, typename Operation> QString FailureOf(Operation operation) {
        try {
            operation();
        } catch (const Failure& failure) {
            return QString::fromUtf8(failure.what()) + " / " + TakeContextTrace(true).trimmed();
        }
        // Returns an empty string, so the caller's comparison fails as well.
        ADD_FAILURE() << "nothing was thrown";
        return {};
    }

    // An obstacle midway: the engine refuses every `event` ("INSERT", "DELETE") on `table`
    // through a trigger of its own kind, until AllowAgain.
    void Refuse(const QString& event, const QString& table) {
        // The file engine takes the abort inline in the trigger body.
        if (TheEngine() == test::Engine::File) {
            Execute("CREATE TRIGGER refuse BEFORE " + event + " ON " + table +
                    " BEGIN SELECT RAISE(ABORT, 'refused'); END");
            return;
        }
        // The server engine needs a plpgsql function for its trigger to execute. CREATE OR REPLACE
        // lets a second Refuse in one test reuse that function.
        Execute("CREATE OR REPLACE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql "
                "AS $$BEGIN RAISE EXCEPTION 'refused'; END$$");
        Execute("CREATE TRIGGER refuse BEFORE " + event + " ON " + table +
                " FOR EACH ROW EXECUTE FUNCTION refuse()");
    }
    void AllowAgain(const QString& table) {
        // Both engines name the trigger 'refuse'; only the server form needs the table to drop it.
        Execute(TheEngine() == test::Engine::File ? QStringLiteral("DROP TRIGGER refuse")
                                                  : "DROP TRIGGER refuse ON " + table);
    }

    // Built on the fixture's session, so Execute and Stored see exactly what the organizer writes.
    ViewOrganizer organizer_{session_, kAnna};
};
using ViewOrganizerTest = test::OnEachEngine<ViewOrganizerFixture>;

TEST_P(ViewOrganizerTest, ListsTheVisibleViewsByNameAndLoadsTheFirst) {
    // 'alpha' comes before 'Bugs', so the order ignores case. 'theirs', owned by user 1002, is
    // absent, and only 'mine' is marked private.
    EXPECT_EQ(Shown(), QStringList({"alpha", "Bugs", "default", "mine|*"}));
    // Open selects row 0 and loads it into the fields.
    EXPECT_EQ(organizer_.Selected(), 0);
    EXPECT_EQ(organizer_.NameField(), "alpha");
    EXPECT_FALSE(organizer_.PrivateField());
}

TEST_P(ViewOrganizerTest, TheFieldsTakeInputForEveryViewButTheDefault) {
    struct Case {
        const char* name;
        bool enabled;
        bool isPrivate;
    } cases[] = {{"alpha", true, false},
                 {"Bugs", true, false},
                 {"default", false, false},
                 {"mine", true, true}};
    // Every row is loaded in turn on one organizer; the fields take no input only for the default
    // view.
    for (const Case& c : cases) {
        organizer_.LoadRow(RowOf(c.name));
        EXPECT_EQ(organizer_.FieldsEnabled(), c.enabled) << c.name;
        EXPECT_EQ(organizer_.NameField(), c.name);
        EXPECT_EQ(organizer_.PrivateField(), c.isPrivate) << c.name;
    }
    // Loading -1 selects nothing and disables the fields.
    organizer_.LoadRow(-1);
    EXPECT_FALSE(organizer_.FieldsEnabled()) << "no row loaded";
}

TEST_P(ViewOrganizerTest, SavingARowStoresItsFieldsAndAsksBeforeHidingAPublicView) {
    // Sixty characters, ten more than a stored view name keeps.
    const QString sixty(60, QLatin1Char('x'));
    struct Case {
        const char* row;
        QString name;
        bool makePrivate;
        std::optional<int> answer110; // asked only when a public view becomes private
        QString stored;               // the view's row afterwards
        QString shown;                // the list row and the name field afterwards
        bool privateShown;
    } cases[] = {
        {"Bugs", "Defects", false, {}, "2|0|Defects", "Defects", false},
        {"Bugs", "Bugs", true, answer::Yes, "2|1001|Bugs", "Bugs", true},
        {"Bugs", "Hidden", true, answer::No, "2|0|Bugs", "Bugs", false},
        {"mine", "mine", false, {}, "3|0|mine", "mine", false},
        {"mine", "mine", true, {}, "3|1001|mine", "mine", true},
        {"alpha", sixty, false, {}, "5|0|" + sixty.left(50), sixty.left(50), false},
        // The default view keeps its name even when a field was changed behind the window.
        {"default", "renamed", true, {}, "1|0|default", "renamed", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Every case first restores the fixture's names and owners, because earlier cases saved
        // their changes. Open then reads the restored list.
        Execute("UPDATE views SET viewname='Bugs', userid=0 WHERE id=2");
        Execute("UPDATE views SET viewname='mine', userid=1001 WHERE id=3");
        Execute("UPDATE views SET viewname='alpha', userid=0 WHERE id=5");
        // Each case gets its own script. Only cases with answer110 script the question, so an
        // unexpected question fails the test.
        test::ScriptedPrompt prompt;
        organizer_.Open();
        const int row = RowOf(c.row);
        organizer_.LoadRow(row);
        organizer_.SetNameField(c.name);
        organizer_.SetPrivateField(c.makePrivate);
        if (c.answer110)
            prompt.AnswerMessage(*c.answer110);
        organizer_.SaveRow(row);
        const auto asked = prompt.Asks(Kind::Message);
        ASSERT_EQ(asked.size(), c.answer110 ? 1U : 0U);
        if (c.answer110) {
            EXPECT_EQ(asked[0].text, MessageText(msg::MakeViewPrivate));
        }
        // The id is read at the same row index after saving. Renaming 'Bugs' to 'Defects' keeps it
        // between 'alpha' and 'default', so in every case the index still names the saved view.
        const qint32 id = organizer_.Rows()[std::size_t(row)].id;
        EXPECT_EQ(Stored(QStringLiteral("id=%1").arg(id)), QStringList({c.stored}));
        EXPECT_EQ(organizer_.NameField(), c.shown);
        EXPECT_EQ(organizer_.PrivateField(), c.privateShown);
        // For the default view only the fields hold the typed values; its list row stays as
        // loaded, so only other views' list rows are compared.
        if (id != ViewOrganizer::kDefaultViewId) {
            EXPECT_EQ(organizer_.Rows()[std::size_t(row)].name, c.shown);
            EXPECT_EQ(organizer_.Rows()[std::size_t(row)].isPrivate, c.privateShown);
        }
    }
}

TEST_P(ViewOrganizerTest, AnUnchangedRowIsNotWrittenAndNoRowIsAContractFailure) {
    organizer_.LoadRow(RowOf("Bugs"));
    organizer_.SaveRow(RowOf("Bugs"));
    // Saving fields that were loaded and left unchanged records no changed view.
    EXPECT_TRUE(organizer_.ChangedViews().empty());
    // Saving row -1 violates the precondition. The text carries the 'Saving view data' context
    // that SaveRow set.
    EXPECT_EQ(FailureOf<check::precondition_violated>([this] { organizer_.SaveRow(-1); }),
              "no item selected / Saving view data");
}

TEST_P(ViewOrganizerTest, CopyingTheDefaultGivesAPrivateStarCopyWithItsEighteenColumns) {
    organizer_.LoadRow(RowOf("default"));
    // Copying the default view (id 1) stores a new view owned by user 1001, named with a '*'
    // prefix, with the same eighteen column rows as id 1.
    organizer_.Copy();
    const QStringList copies = Stored(QStringLiteral("viewname='*default'"));
    ASSERT_EQ(copies.size(), 1);
    // The copy's id is taken from the first field of its stored line, since the id counter decides
    // it.
    const qint32 copyId = copies[0].section(QLatin1Char('|'), 0, 0).toInt();
    EXPECT_EQ(copies[0], QStringLiteral("%1|1001|*default").arg(copyId));
    EXPECT_EQ(StoredColumns(copyId).size(), 18);
    EXPECT_EQ(StoredColumns(copyId), StoredColumns(1));
    // '*default' sorts ahead of the letters, and the list is read again from row 0, which is now
    // the copy.
    EXPECT_EQ(Shown(), QStringList({"*default|*", "alpha", "Bugs", "default", "mine|*"}));
    EXPECT_EQ(organizer_.Selected(), 0) << "the list is read again from its first row";

    // The copy can be renamed and made public.
    EXPECT_TRUE(organizer_.FieldsEnabled());
    organizer_.SetNameField("team view");
    organizer_.SetPrivateField(false);
    // Row 0 is the copy. Saving it as public stores userid 0 with the new name.
    organizer_.SaveRow(0);
    EXPECT_EQ(Stored(QStringLiteral("id=%1").arg(copyId)),
              QStringList({QStringLiteral("%1|0|team view").arg(copyId)}));
}

TEST_P(ViewOrganizerTest, ACopyTakesTheNameFieldAsShownCutToFifty) {
    struct Case {
        QString typed;
        QString copyName;
    } cases[] = {{"Bugs 2", "*Bugs 2"},
                 {QString(60, QLatin1Char('y')), "*" + QString(49, QLatin1Char('y'))}};
    for (const Case& c : cases) {
        // 'Bugs' is loaded again in each case. The copy takes its name from the edited field, not
        // from the stored name.
        organizer_.LoadRow(RowOf("Bugs"));
        organizer_.SetNameField(c.typed);
        organizer_.Copy();
        EXPECT_EQ(Stored(QStringLiteral("viewname='%1' AND userid=1001").arg(c.copyName)).size(), 1)
            << c.copyName.toStdString();
        EXPECT_EQ(Stored(QStringLiteral("id=2")), QStringList({"2|0|Bugs"}))
            << "the source keeps its name";
    }
}

TEST_P(ViewOrganizerTest, DeletingAsksAndRemovesTheColumnsAndTheView) {
    organizer_.LoadRow(RowOf("default"));
    organizer_.Copy(); // "*default" with columns, the first row
    // The copy is row 0, and its id is fixed before the deletes.
    const qint32 copyId = organizer_.Rows()[0].id;
    // Answering No keeps the view and its 18 columns. Answering Yes, on the same row 0 loaded
    // again, removes both.
    for (int answerGiven : {answer::No, answer::Yes}) {
        test::ScriptedPrompt prompt;
        prompt.AnswerMessage(answerGiven);
        organizer_.LoadRow(0);
        organizer_.Delete();
        ASSERT_EQ(prompt.Asks(Kind::Message).size(), 1U);
        EXPECT_EQ(prompt.Asks(Kind::Message)[0].text, MessageText(msg::DeleteView));
        const bool kept = answerGiven == answer::No;
        EXPECT_EQ(Stored(QStringLiteral("id=%1").arg(copyId)).size(), kept ? 1 : 0);
        EXPECT_EQ(StoredColumns(copyId).size(), kept ? 18 : 0);
    }
    EXPECT_EQ(Shown(), QStringList({"alpha", "Bugs", "default", "mine|*"}));
    // The deleted copy's id is recorded once in DeletedViews.
    EXPECT_EQ(organizer_.DeletedViews(), std::set<qint32>({copyId}));
}

// The copy's row and its columns are written in one transaction: a failure midway that the
// user gives up at the retry dialog leaves no copy at all, never one without its columns; a
// retry once the obstacle is gone makes one whole copy.
TEST_P(ViewOrganizerTest, ACopyIsTheViewWithItsColumnsOrNothing) {
    struct Case {
        const char* name;
        int answer;
        int copies;
    } cases[] = {{"given up", answer::Cancel, 0}, {"retried", answer::Retry, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The view's row goes in first in the same transaction, so the first column insert is the
        // one that fails.
        Refuse("INSERT", "viewcolumns");
        test::ScriptedPrompt prompt;
        // The callback drops the trigger when the retry question is answered. Retry then succeeds,
        // and Cancel leaves no trigger behind for the next case.
        prompt.AnswerRetry(c.answer, [this] { AllowAgain("viewcolumns"); });
        organizer_.LoadRow(RowOf("default"));
        organizer_.Copy();
        ASSERT_EQ(prompt.Asks(Kind::Retry).size(), 1U);
        // No transaction stays open after either answer.
        EXPECT_FALSE(session_.InTransaction());

        const QStringList copies = Stored(QStringLiteral("viewname='*default'"));
        ASSERT_EQ(copies.size(), c.copies);
        EXPECT_EQ(Shown().contains("*default|*"), c.copies == 1);
        if (c.copies == 1) {
            EXPECT_EQ(StoredColumns(copies[0].section(QLatin1Char('|'), 0, 0).toInt()),
                      StoredColumns(1));
        }
        // Counts the column rows of every view but the default: 0 after Cancel and 18 after Retry.
        // This would also reveal columns left behind without their view row.
        EXPECT_EQ(test::Rows(session_, "SELECT count(*) FROM viewcolumns WHERE viewid<>1"),
                  QStringList({QString::number(18 * c.copies)}));
    }
}

// The view and its columns are deleted in one transaction: when the view's own row cannot be
// deleted and the user gives up, the view keeps all its columns.
TEST_P(ViewOrganizerTest, AFailedDeleteKeepsTheViewWithItsColumns) {
    organizer_.LoadRow(RowOf("default"));
    organizer_.Copy();
    const qint32 copyId = organizer_.Rows()[0].id;
    ASSERT_EQ(StoredColumns(copyId).size(), 18);
    // Delete removes the columns first, so this trigger fails the step that follows, deleting the
    // view's own row.
    Refuse("DELETE", "views");
    // The fixture's prompt answers Yes to the delete question and Cancel at the retry.
    prompt_.AnswerMessage(answer::Yes);
    prompt_.AnswerRetry(answer::Cancel);
    organizer_.LoadRow(0);
    organizer_.Delete();
    AllowAgain("views");
    EXPECT_EQ(prompt_.Asks(Kind::Retry).size(), 1U);
    EXPECT_FALSE(session_.InTransaction());
    EXPECT_EQ(Stored(QStringLiteral("id=%1").arg(copyId)).size(), 1);
    EXPECT_EQ(StoredColumns(copyId).size(), 18) << "the columns came back with the rollback";
    // Nothing is recorded as deleted, and the list still holds the copy.
    EXPECT_TRUE(organizer_.DeletedViews().empty());
    EXPECT_EQ(Shown(), QStringList({"*default|*", "alpha", "Bugs", "default", "mine|*"}));
}

TEST_P(ViewOrganizerTest, TheDefaultViewIsNeverDeleted) {
    organizer_.LoadRow(RowOf("default"));
    organizer_.Delete(); // no question: the unscripted prompt would fail the test
    // The default row and its 18 columns stay stored.
    EXPECT_EQ(Stored(QStringLiteral("id=1")), QStringList({"1|0|default"}));
    EXPECT_EQ(StoredColumns(1).size(), 18);
}

TEST_P(ViewOrganizerTest, AViewDeletedElsewhereIsAContractFailureAndTheListGoesOn) {
    Execute("INSERT INTO viewcolumns (viewid, columnid, [name], width, columnorder, sortorder, "
            "descending, invisible) VALUES (2, 0, 'Id', 40, 0, 0, 0, 0)");
    // Saving: the row is gone from the list, which goes on with the views that exist.
    organizer_.LoadRow(RowOf("Bugs"));
    organizer_.SetNameField("Defects");
    // Deleted through another session, so the organizer's list still shows 'Bugs'.
    DeleteElsewhere(2);
    // SaveRow throws assertion_failed, drops the vanished row from the list, and stores no
    // 'Defects'.
    EXPECT_EQ(FailureOf<check::assertion_failed>([this] { organizer_.SaveRow(RowOf("Bugs")); }),
              "view was deleted from the database / Saving view data");
    EXPECT_EQ(Shown(), QStringList({"alpha", "default", "mine|*"}));
    EXPECT_EQ(Stored(QStringLiteral("viewname='Defects'")).size(), 0);

    // Deleting: the remaining columns go, then the failure is reported.
    Execute("INSERT INTO viewcolumns (viewid, columnid, [name], width, columnorder, sortorder, "
            "descending, invisible) VALUES (5, 0, 'Id', 40, 0, 0, 0, 0)");
    // 'alpha' is id 5, which has just been given a column row that outlives its view row.
    organizer_.LoadRow(RowOf("alpha"));
    DeleteElsewhere(5);
    prompt_.AnswerMessage(answer::Yes);
    EXPECT_EQ(FailureOf<check::assertion_failed>([this] { organizer_.Delete(); }),
              "Database has been modified externally, view no longer exists. / Deleting view");
    // The column rows of view 5 are deleted even though the failure is then reported.
    EXPECT_EQ(StoredColumns(5).size(), 0);
    EXPECT_EQ(Shown(), QStringList({"default", "mine|*"}));

    // The dialog stays usable.
    organizer_.LoadRow(RowOf("mine"));
    organizer_.SetNameField("still mine");
    // A later save on 'mine' goes through, so the earlier failures left no state that blocks the
    // dialog.
    organizer_.SaveRow(RowOf("mine"));
    EXPECT_EQ(Stored(QStringLiteral("id=3")), QStringList({"3|1001|still mine"}));
}

TEST_P(ViewOrganizerTest, DeletingWithoutASelectedRowIsAContractFailure) {
    organizer_.LoadRow(-1);
    // Delete with no row selected is a precondition failure, reported under the 'Deleting view'
    // context.
    EXPECT_EQ(FailureOf<check::precondition_violated>([this] { organizer_.Delete(); }),
              "No item selected. / Deleting view");
}

// Runs every test once on each engine, naming each run by its engine.
INSTANTIATE_TEST_SUITE_P(Engines, ViewOrganizerTest, test::BothEngines(), test::EngineName);

} // namespace
} // namespace quil
