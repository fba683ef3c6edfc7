/*
 * Tests for LookupTableEditor, driven like a form: OpenPage, SelectEntry or LoadEntry,
 * SetFieldText, then Save, DeleteCurrent, MoveCurrent or Finish, with the editor's entries
 * compared against rows read back by SQL. The fixture opens a small SQLite file in which a trigger
 * logs each priority update into `updates`, severity has a datetime column and the one component
 * row cannot be deleted. ScriptedPrompt gives the scripted answers to confirmations, error reports
 * and retry dialogs and records what was asked. A parameterized subclass repeats the stakeholder
 * checks on a new database for each engine from test::BothEngines, skipping an engine without a
 * server.
 */
#include "organizers/LookupTableEditor.h"
#include "base/Check.h"
#include "base/ContextTrace.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "support/EngineDatabase.h"
#include "support/SchemaSupport.h"
#include "support/ScriptedPrompt.h"
#include "support/SessionProvider.h"

#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

namespace quil {
namespace {

using test::ScriptedPrompt;
using Kind = ScriptedPrompt::Kind;

using test::SessionProvider;

// A priority table with a short unique name, a number column and a log of every row update.
const char* const kSmallSchema =
    "CREATE TABLE priority (priority_id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " priority varchar(5) NOT NULL UNIQUE, weight int, sys_sortorder int);"
    "INSERT INTO priority (priority, weight, sys_sortorder) VALUES ('low', 1, 2);"
    "INSERT INTO priority (priority, weight, sys_sortorder) VALUES ('mid', 2, 0);"
    "INSERT INTO priority (priority, weight, sys_sortorder) VALUES ('high', NULL, 1);"
    "CREATE TABLE updates (id int);"
    "CREATE TRIGGER logged AFTER UPDATE ON priority BEGIN"
    " INSERT INTO updates VALUES (NEW.priority_id); END;"
    "CREATE TABLE severity (severity_id INTEGER PRIMARY KEY, due datetime);"
    "CREATE TABLE component (component_id INTEGER PRIMARY KEY, component varchar(20));"
    "INSERT INTO component (component) VALUES ('kept');"
    "CREATE TRIGGER kept BEFORE DELETE ON component BEGIN SELECT RAISE(ABORT, 'in use'); END;";

// Index of "Priority" in the page order checked by PagesNameTheFiveTablesAndNothingElse.
constexpr int kPriorityPage = 2;
// Field and entry columns follow the table's column order, so on the priority page 0 is
// priority_id, 1 priority, 2 weight and 3 sys_sortorder, as the "4|urgen|0|" entry below shows.
constexpr int kName = 1;   // priority
constexpr int kWeight = 2; // weight

class LookupTableEditorTest : public ::testing::Test {
protected:
    // A failed ASSERT here returns only from this helper, so a test that calls it goes on running.
    void OpenSmall() {
        ASSERT_EQ(session_.Open(folder_.CreateDatabase("small.quil", kSmallSchema)), hr::Ok);
    }
    // Rows come back as test::Rows renders them, fields joined by '|' and NULL as "<null>", as the
    // expectations below show.
    QStringList Stored(const QString& sql) { return test::Rows(session_, sql); }
    // Collects one column's text for each entry in display order, which is the editor's order, not
    // the table's.
    static QStringList Names(const LookupTableEditor& editor, int column) {
        QStringList names;
        for (int i = 0; i < editor.EntryCount(); ++i)
            names << editor.EntryTexts(i).at(column);
        return names;
    }

    // Members are destroyed in reverse order, so provider_ goes before the session_ it wraps, and
    // session_ before the folder_ that holds its file.
    test::TestFolder folder_;
    ScriptedPrompt prompt_;
    db::Session session_;
    SessionProvider provider_{session_};
};

TEST_F(LookupTableEditorTest, PagesNameTheFiveTablesAndNothingElse) {
    const char* const tables[] = {"Stakeholder", "Component", "Priority", "Severity", "Status"};
    for (int page = 0; page < LookupTableEditor::kPageCount; ++page)
        EXPECT_EQ(LookupTableEditor::TableOfPage(page), tables[page]);
    // One page below and one above the five, each expected to fail the range check with its
    // message.
    for (int page : {-1, 5}) {
        try {
            (void)LookupTableEditor::TableOfPage(page);
            ADD_FAILURE() << "page " << page << " was accepted";
        } catch (const check::assertion_failed& failure) {
            EXPECT_STREQ(failure.what(), "invalid page number");
        }
    }
}

// The editor takes a keep-open hold on the provider when built and releases it when destroyed; the
// counts 1 and 0 show both.
TEST_F(LookupTableEditorTest, KeepsTheConnectionOpenWhileItExists) {
    OpenSmall();
    {
        LookupTableEditor editor(provider_);
        EXPECT_EQ(provider_.KeepOpenCount(), 1);
    }
    EXPECT_EQ(provider_.KeepOpenCount(), 0);
}

TEST_F(LookupTableEditorTest, SaveInsertsANewRowAndStartsAnother) {
    OpenSmall();
    LookupTableEditor editor(provider_);
    editor.OpenPage(kPriorityPage);
    EXPECT_EQ(Names(editor, kName), QStringList({"mid", "high", "low"}));
    // "urgent!" has seven characters, but the column is varchar(5), so "urgen" is stored.
    editor.SetFieldText(kName, "urgent!");
    editor.SetFieldText(kWeight, "");
    ASSERT_TRUE(editor.Save());
    // The text is cut to the column's width; an empty number is 0.
    EXPECT_EQ(Stored("SELECT priority, weight, sys_sortorder FROM priority WHERE priority_id=4"),
              QStringList({"urgen|0|<null>"}));
    ASSERT_EQ(editor.EntryCount(), 4);
    EXPECT_EQ(editor.EntryTexts(3).join('|'), "4|urgen|0|");
    // The new row is index 3, after the three read entries, and becomes the last committed entry.
    EXPECT_EQ(editor.LastCommittedEntry(), 3);
    EXPECT_TRUE(editor.InNewRowMode());
    // -1 means no entry is loaded: after an insert the editor waits for the next new row with
    // empty fields.
    EXPECT_EQ(editor.Current(), -1);
    EXPECT_EQ(editor.FieldText(kName), "");
    EXPECT_FALSE(editor.ValuesChanged());

    // Closing gives the new row its place after the others.
    ASSERT_TRUE(editor.Finish());
    // Finish numbers the new row after mid 0, high 1 and low 2.
    EXPECT_EQ(Stored("SELECT priority FROM priority ORDER BY sys_sortorder"),
              QStringList({"mid", "high", "low", "urgen"}));
}

TEST_F(LookupTableEditorTest, NumbersTakeTheirLeadingDigits) {
    // Leading blanks are skipped, one sign is taken, parsing stops at the first non-digit, and
    // values beyond qint32 are clamped to its limits.
    const std::pair<const char*, qint32> cases[] = {{"", 0},
                                                    {"abc", 0},
                                                    {"12abc", 12},
                                                    {"  7", 7},
                                                    {"-3", -3},
                                                    {"+4x", 4},
                                                    {"0042", 42},
                                                    {"99999999999", 2147483647},
                                                    {"-99999999999", -2147483647 - 1}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(LeadingDecimal(text), value) << text;
}

TEST_F(LookupTableEditorTest, SaveUpdatesTheEntryAndMovesOnToTheNext) {
    OpenSmall();
    LookupTableEditor editor(provider_);
    editor.OpenPage(kPriorityPage);
    // Display order is mid, high, low, so entry 1 is high, priority_id 3.
    ASSERT_TRUE(editor.SelectEntry(1)); // high
    EXPECT_EQ(editor.FieldText(kName), "high");
    editor.SetFieldText(kWeight, "12abc");
    ASSERT_TRUE(editor.Save());
    EXPECT_EQ(Stored("SELECT priority, weight FROM priority WHERE priority_id=3"),
              QStringList({"high|12"}));
    EXPECT_EQ(editor.EntryTexts(1).at(kWeight), "12");
    // After a successful update the next entry is loaded: index 2, low.
    EXPECT_EQ(editor.Current(), 2);
    EXPECT_EQ(editor.FieldText(kName), "low");

    // Saving the last entry starts a new row; nothing unchanged is written.
    ASSERT_TRUE(editor.Save());
    EXPECT_TRUE(editor.InNewRowMode());
    // Only id 3 appears in the update log, so the second Save on the unchanged low row wrote
    // nothing before switching to a new row.
    EXPECT_EQ(Stored("SELECT id FROM updates"), QStringList({"3"}));
}

TEST_F(LookupTableEditorTest, ARefusedInsertIsReportedAndChangesNothing) {
    OpenSmall();
    LookupTableEditor editor(provider_);
    editor.OpenPage(kPriorityPage);
    editor.SetFieldText(kName, "low");
    // The Yes answers the error report that the failed insert brings up.
    prompt_.AnswerMessage(answer::Yes);
    EXPECT_FALSE(editor.Save());
    ASSERT_EQ(prompt_.MessageTexts().size(), 1);
    const QString report = prompt_.MessageTexts().at(0);
    EXPECT_TRUE(report.contains("UNIQUE constraint failed: priority.priority"))
        << report.toStdString();
    // The report ends with the context trace of the step that failed.
    EXPECT_TRUE(report.endsWith("\n\nsaving data\n ")) << report.toStdString();
    EXPECT_EQ(Stored("SELECT count(*) FROM priority"), QStringList({"3"}));
    EXPECT_EQ(editor.EntryCount(), 3);
    // What was typed stays for the person to correct.
    EXPECT_TRUE(editor.InNewRowMode());
    EXPECT_TRUE(editor.ValuesChanged());
    EXPECT_EQ(editor.FieldText(kName), "low");

    // The corrected text is cut to five characters, "lowes", which is unique, so the insert goes
    // through.
    editor.SetFieldText(kName, "lowest");
    EXPECT_TRUE(editor.Save());
    EXPECT_EQ(editor.EntryTexts(3).at(kName), "lowes");
}

TEST_F(LookupTableEditorTest, AColumnOfAnotherTypeCannotBeWritten) {
    OpenSmall();
    LookupTableEditor editor(provider_);
    // Page 3 is Severity; column 1 is its datetime column "due", which the editor has no
    // conversion for.
    editor.OpenPage(3);
    editor.SetFieldText(1, "45000");
    try {
        (void)editor.CommitPendingChanges();
        ADD_FAILURE() << "a date column was written";
    } catch (const std::runtime_error& failure) {
        EXPECT_STREQ(failure.what(), "Unknown datatype");
        // The failure leaves "saving data" on the context trace, just like the message of a
        // refused insert.
        EXPECT_EQ(TakeContextTrace(true), "saving data\n ");
    }
    EXPECT_EQ(Stored("SELECT count(*) FROM severity"), QStringList({"0"}));
}

TEST_F(LookupTableEditorTest, DeleteAsksAndLoadsTheEntryThatTakesItsPlace) {
    OpenSmall();
    LookupTableEditor editor(provider_);
    editor.OpenPage(kPriorityPage); // mid, high, low
    editor.LoadEntry(0);
    // The No answers the delete confirmation, so nothing is removed.
    prompt_.AnswerMessage(answer::No);
    EXPECT_FALSE(editor.DeleteCurrent());
    EXPECT_EQ(editor.EntryCount(), 3);
    ASSERT_EQ(prompt_.Asks(Kind::Message).size(), 1u);
    EXPECT_EQ(prompt_.Asks(Kind::Message).at(0).text, MessageText(msg::DeleteLookupRecord));
    // DefaultSecond makes No the default button of the Yes/No question.
    EXPECT_EQ(prompt_.Asks(Kind::Message).at(0).style, mb::YesNo | mb::DefaultSecond);

    prompt_.AnswerMessage(answer::Yes);
    EXPECT_TRUE(editor.DeleteCurrent());
    EXPECT_EQ(Names(editor, kName), QStringList({"high", "low"}));
    EXPECT_EQ(editor.Current(), 0);
    EXPECT_EQ(editor.FieldText(kName), "high");
    // The rows read after the deleted one move down a place.
    EXPECT_EQ(editor.EntryData(0), 1);
    // With rows read as low 0, mid 1, high 2, deleting mid moves high from 2 down to 1 while low
    // keeps 0.
    EXPECT_EQ(editor.EntryData(1), 0);

    editor.LoadEntry(1);
    prompt_.AnswerMessage(answer::Yes);
    EXPECT_TRUE(editor.DeleteCurrent());
    // Deleting the last entry in the list loads the entry before it, now the last.
    EXPECT_EQ(editor.Current(), 0) << "the new last entry is loaded";
    EXPECT_EQ(editor.FieldText(kName), "high");

    prompt_.AnswerMessage(answer::Yes);
    // Deleting the only entry empties the list and leaves the editor in new-row mode.
    EXPECT_TRUE(editor.DeleteCurrent());
    EXPECT_EQ(editor.EntryCount(), 0);
    EXPECT_TRUE(editor.InNewRowMode());
    EXPECT_EQ(Stored("SELECT count(*) FROM priority"), QStringList({"0"}));
}

TEST_F(LookupTableEditorTest, ARefusedDeleteKeepsTheEntry) {
    OpenSmall();
    LookupTableEditor editor(provider_);
    // Page 1 is Component; its single row is guarded by a trigger that aborts every delete.
    editor.OpenPage(1);
    editor.LoadEntry(0);
    // The first Yes confirms the delete, the second answers the report of the trigger's "in use"
    // abort.
    prompt_.AnswerMessage(answer::Yes);
    prompt_.AnswerMessage(answer::Yes);
    EXPECT_FALSE(editor.DeleteCurrent());
    ASSERT_EQ(prompt_.MessageTexts().size(), 2);
    EXPECT_TRUE(prompt_.MessageTexts().at(1).contains("in use"));
    EXPECT_TRUE(prompt_.MessageTexts().at(1).endsWith("\n\ndeleting record\n "))
        << prompt_.MessageTexts().at(1).toStdString();
    EXPECT_EQ(editor.EntryCount(), 1);
    EXPECT_EQ(editor.Current(), 0);
    EXPECT_EQ(Stored("SELECT component FROM component"), QStringList({"kept"}));
}

TEST_F(LookupTableEditorTest, SavingTheOrderRenumbersOnlyTheRowsThatDiffer) {
    OpenSmall();
    // With low at 5 the stored orders are 0, 1, 5, so after the move only some rows need a new
    // number.
    ASSERT_EQ(session_.Execute("UPDATE priority SET sys_sortorder=5 WHERE priority='low'"), hr::Ok);
    // Empties the log of the setup UPDATE so only the editor's writes are counted.
    ASSERT_EQ(session_.Execute("DELETE FROM updates"), hr::Ok);
    LookupTableEditor editor(provider_);
    editor.OpenPage(kPriorityPage); // mid 0, high 1, low 5
    editor.LoadEntry(2);
    editor.MoveCurrent(-1);
    EXPECT_EQ(editor.Current(), 1);
    EXPECT_TRUE(editor.OrderChanged());
    EXPECT_EQ(Names(editor, kName), QStringList({"mid", "low", "high"}));
    EXPECT_EQ(Stored("SELECT count(*) FROM updates"), QStringList({"0"})) << "nothing written yet";

    ASSERT_TRUE(editor.Finish());
    EXPECT_FALSE(editor.OrderChanged());
    EXPECT_EQ(Stored("SELECT priority, sys_sortorder FROM priority ORDER BY priority_id"),
              QStringList({"low|1", "mid|0", "high|2"}));
    // New order mid 0, low 1, high 2: mid already had 0 and is not written; low (id 1) goes from 5
    // to 1 and high (id 3) from 1 to 2.
    EXPECT_EQ(Stored("SELECT id FROM updates ORDER BY id"), QStringList({"1", "3"}));
    // Column 3 is sys_sortorder; the entry shows the number that was written.
    EXPECT_EQ(editor.EntryTexts(1).at(3), "1");
    // Finish ends with every wait cursor it showed taken down.
    EXPECT_EQ(prompt_.WaitCursorDepth(), 0);
}

TEST_F(LookupTableEditorTest, AnOrderThatCannotBeSavedLeavesTheRowsAsStoredAndEditable) {
    OpenSmall();
    // The second row to be renumbered is refused, after the first was written.
    ASSERT_EQ(session_.Execute("CREATE TRIGGER refused BEFORE UPDATE OF sys_sortorder ON "
                               "priority WHEN NEW.sys_sortorder = 2 BEGIN "
                               "SELECT RAISE(ABORT, 'locked'); END"),
              hr::Ok);
    LookupTableEditor editor(provider_);
    editor.OpenPage(kPriorityPage); // mid 0, high 1, low 2
    editor.LoadEntry(0);
    editor.MoveCurrent(1); // high, mid, low
    editor.LoadEntry(2);
    editor.MoveCurrent(-1); // high, low, mid
    // Cancel on the retry dialog gives up, and the rows already renumbered in the attempt are
    // rolled back.
    prompt_.AnswerRetry(answer::Cancel);
    EXPECT_FALSE(editor.Finish());
    EXPECT_TRUE(editor.OrderChanged());
    EXPECT_EQ(Stored("SELECT priority, sys_sortorder FROM priority ORDER BY priority_id"),
              QStringList({"low|2", "mid|0", "high|1"}));
    // The retry dialog counts down three seconds.
    EXPECT_EQ(prompt_.Asks(Kind::Retry).at(0).retry.countdownSeconds, 3);

    // The rows as read again: an edit of a row renumbered in the rolled-back attempt saves.
    editor.LoadEntry(0);
    editor.SetFieldText(kName, "top");
    // Entry 0 is still high, first in the unsaved order; high is id 3, and its number was changed
    // and rolled back in the failed attempt.
    EXPECT_TRUE(editor.CommitPendingChanges());
    EXPECT_EQ(Stored("SELECT priority FROM priority WHERE priority_id=3"), QStringList({"top"}));
}

// A new database on the engine of the test; the small schema above is SQLite's own (its
// triggers log and refuse), so the tests on it are file only.
class LookupTableEditorEngineTest : public LookupTableEditorTest,
                                    public ::testing::WithParamInterface<test::Engine> {
protected:
    void SetUp() override {
        // Skips the test when the engine's server is unreachable; database_ is built only after
        // that check, so it is optional.
        QUILLON_SKIP_WITHOUT_SERVER(GetParam());
        database_.emplace(GetParam(), folder_);
        ASSERT_EQ(session_.Open(database_->Address()), hr::Ok);
    }

    std::optional<test::EngineDatabase> database_;
};

TEST_P(LookupTableEditorEngineTest, StakeholdersShowInSortOrderAndThePlaceholderIsReadOnly) {
    ASSERT_EQ(session_.Execute("INSERT INTO stakeholder (email, displayname, loginname, "
                               "sys_sortorder, sys_readonly) VALUES "
                               "('tom@x', 'Tom', 'tom', 2, 0), ('ann@x', 'Ann', NULL, 1, NULL)"),
              hr::Ok);
    LookupTableEditor editor(provider_);
    editor.OpenPage(0);
    // Stakeholder columns are id, email, displayname, loginname, sys_sortorder, sys_readonly, as
    // the entry texts show.
    EXPECT_EQ(editor.SortOrderColumn(), 4);
    EXPECT_EQ(editor.ReadOnlyColumn(), 5);
    ASSERT_EQ(editor.EntryCount(), 3);
    EXPECT_EQ(editor.EntryTexts(0).join('|'), "2|ann@x|Ann||1|");
    EXPECT_EQ(editor.EntryTexts(1).join('|'), "1|tom@x|Tom|tom|2|false");
    // The placeholder sorts last at 10000; a NULL sys_readonly shows as empty, 0 as false.
    EXPECT_EQ(editor.EntryTexts(2).join('|'), "0||- ? -|none|10000|true");
    // The entry data is the row's place in reading order, whatever the display order.
    EXPECT_EQ(editor.EntryData(0), 2);
    EXPECT_EQ(editor.EntryData(2), 0);

    EXPECT_TRUE(editor.InNewRowMode());
    EXPECT_TRUE(editor.FieldEnabled(1));
    EXPECT_FALSE(editor.FieldEnabled(0)) << "the counter is never typed";
    // In new-row mode there is no entry to delete.
    EXPECT_FALSE(editor.CanDelete());

    editor.LoadEntry(2);
    EXPECT_EQ(editor.FieldText(2), "- ? -");
    // Each field of the read-only placeholder is disabled, and writing one fails the precondition
    // check.
    for (int column = 0; column < 4; ++column)
        EXPECT_FALSE(editor.FieldEnabled(column)) << column;
    EXPECT_FALSE(editor.CanDelete());
    EXPECT_THROW(editor.SetFieldText(2, "someone"), check::precondition_violated);

    // Tom's row has sys_readonly 0, so it can be edited and deleted.
    editor.LoadEntry(1);
    EXPECT_TRUE(editor.FieldEnabled(2));
    EXPECT_TRUE(editor.CanDelete());
}

TEST_P(LookupTableEditorEngineTest, ANewStakeholderIsStoredWithItsTextsCutToTheirColumns) {
    LookupTableEditor editor(provider_);
    editor.OpenPage(0);
    editor.SetFieldText(1, "eve@x");
    // Ninety characters are cut to the 80 that displayname holds.
    editor.SetFieldText(2, QString(90, 'E'));
    editor.SetFieldText(3, "eve");
    ASSERT_TRUE(editor.Save());
    EXPECT_EQ(Stored("SELECT email, displayname, loginname FROM stakeholder "
                     "WHERE loginname='eve'"),
              QStringList({"eve@x|" + QString(80, 'E') + "|eve"}));
    // A new database holds only the placeholder, so Eve makes two entries.
    EXPECT_EQ(editor.EntryCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, LookupTableEditorEngineTest, test::BothEngines(),
                         test::EngineName);

} // namespace
} // namespace quil
