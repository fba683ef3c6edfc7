/*
 * Checks what a freshly built team database holds. NewDatabaseTest builds one with
 * test::BuildNewDatabase, whose ScriptedPrompt answers the workflow question, and then opens a
 * session on it that each test queries through Select. The tests compare whole result sets against
 * the default views, filters, lookup rows, statuses and transitions. Each expected row is one
 * string with its columns separated by '|'. Further tests check that id counters continue past the
 * default rows and that the list view keeps defects whose lookup ids match nothing. The two free
 * tests build their own database to try the other workflow choices.
 */
#include "storage/DbQuery.h"
#include "storage/SchemaSetup.h"
#include "storage/ScriptRunner.h"
#include "storage/Workflow.h"
#include "support/SchemaSupport.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace quil {
namespace {

using test::Rows;
using test::ScriptedPrompt;
using test::WorkflowRows;

// Sorting by sys_sortorder makes the list comparable with WorkflowRows element by element, so a
// transition stored out of order fails the comparison.
const char* kTransitionsQuery = "SELECT fromStatus, toStatus, sys_sortorder, commentWordsRequired "
                                "FROM statustransitions ORDER BY sys_sortorder";

// Builds the database and opens the session in SetUp, so every test starts from the state a new
// database is created in, before any user data.
class NewDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No choice argument is passed here, unlike the free tests below, so the prompt's answer
        // decides the workflow; its first ask is checked in
        // AsksForTheWorkflowAndStoresTheStandardOneInFileOrder.
        path_ = test::BuildNewDatabase(folder_, "team.quil", prompt_);
        ASSERT_EQ(session_.Open(path_), hr::Ok);
    }
    // Goes through the fixture's open session, so statements run with Execute earlier in the same
    // test are visible to the query.
    QStringList Select(const char* sql) { return Rows(session_, sql); }

    test::TestFolder folder_;
    ScriptedPrompt prompt_;
    QString path_;
    db::Session session_;
};

// Each table is read in a fixed order (rowid or id) so the comparison does not depend on how the
// engine returns rows.
TEST_F(NewDatabaseTest, HoldsTheDefaultViewFiltersAndLookupRows) {
    EXPECT_EQ(Select("SELECT viewid, columnid, name, width, columnorder, sortorder, descending, "
                     "invisible FROM viewcolumns ORDER BY rowid"),
              QStringList({"1|0|Id|60|0|1|0|0", "1|1|Status|80|1|2|0|0", "1|2|Subject|250|2|4|0|0",
                           "1|3|To|100|3|6|0|0", "1|4|From|100|4|5|0|0", "1|5|Priority|80|5|0|0|0",
                           "1|6|Severity|70|6|0|0|0", "1|7|Component|120|7|3|0|0",
                           "1|16|vFound|60|8|0|0|0", "1|8|Found|60|9|0|0|0",
                           "1|17|vFixed|60|10|0|0|0", "1|9|Fixed|60|11|0|0|0",
                           "1|10|Description|400|12|0|0|0", "1|11|Opened|90|13|0|0|0",
                           "1|12|Modified|90|14|0|0|0", "1|13|Closed|90|15|0|0|0",
                           "1|14|Details|400|16|0|0|-1", "1|15|Read|120|17|0|0|0"}));
    EXPECT_EQ(Select("SELECT id, userid, viewname FROM views"), QStringList({"1|0|default"}));
    // Several filter texts refer to @loggedInId, and filter 1 hides status 0 and shows status 999
    // only to its author; these are the template and draft statuses checked in the next test.
    EXPECT_EQ(Select("SELECT id, userid, filtername, filtertext FROM filter ORDER BY id"),
              QStringList({"1|0|default|statusid<>0 AND (statusid<>999 or fromid=@loggedInId)",
                           "2|0|unread|lastread=0", "3|0|new defects|status='new'",
                           "4|0|unfinished defects|status<>'closed' AND status<>'merged' AND "
                           "status<>'rejected' AND status<>'obsolete' AND statusid<>0",
                           "5|0|my templates|statusid=0 and (fromid=0 or fromid=@loggedInId)",
                           "6|0|my drafts|statusid=999 and fromid=@loggedInId"}));
    // The single default stakeholder has id 0, the "- ? -" name shown for defects whose fromid is
    // 0, as TheListViewKeepsDefectsWhoseLookupsMatchNothing expects.
    EXPECT_EQ(Select("SELECT stakeholder_id, email, displayname, loginname, sys_sortorder, "
                     "sys_readonly FROM stakeholder"),
              QStringList({"0||- ? -|none|10000|-1"}));
    EXPECT_EQ(Select("SELECT component_id, component, sys_sortorder FROM component"),
              QStringList({"1|<none>|0"}));
    // Priority and severity share one expected list because both tables are seeded with the same
    // five levels, ids 0 to 4.
    const QStringList levels = {"0|<unevaluated>|0", "1|low|1", "2|medium|2", "3|high|3",
                                "4|critical|4"};
    EXPECT_EQ(Select("SELECT priority_id, priority, sys_sortorder FROM priority ORDER BY 1"),
              levels);
    EXPECT_EQ(Select("SELECT severity_id, severity, sys_sortorder FROM severity ORDER BY 1"),
              levels);
    // Neither settings table gets default rows, so both counts must be 0.
    EXPECT_EQ(Select("SELECT dbversion FROM versiontable"), QStringList({"10"}));
    EXPECT_EQ(Select("SELECT count(*) FROM UserSettings"), QStringList({"0"}));
    EXPECT_EQ(Select("SELECT count(*) FROM SystemSettings"), QStringList({"0"}));
}

// Template (0) and draft (999) both sort at 9000, behind the workflow statuses numbered 1 to 11.
TEST_F(NewDatabaseTest, HoldsTheStatusesWithTheirIdsAndDescriptions) {
    EXPECT_EQ(
        Select("SELECT status_id, status, sys_sortorder, statusdescription FROM status ORDER BY 1"),
        QStringList(
            {"0|template|9000|Defect templates speed up your data entry.",
             "1|new|1|This defect has not yet been evaluated. The person responsible (to:) must "
             "decide what to do with it.",
             "2|open|2|This defect has been accepted. The person responsible (to:) is supposed to "
             "find and fix it.",
             "3|in progress|3|A fix for this defect is in the works.",
             "4|fixed|4|Someone has developed a fix for this defect, but it has not been tested "
             "yet.",
             "5|tested|5|The fix for the defect has been tested successfully. The defect has been "
             "fixed, but the fix has not been released yet.",
             "6|released|6|The fix for this defect has been integrated and officially released.",
             "7|rejected|7|This defect was rejected. Possible reasons: It was no defect, but a "
             "mistake made by the user or the defect is completely unrelated to the project.",
             "8|obsolete|8|This defect is no longer relevant. Possible reasons: The affected "
             "component was completely redone or does no longer exist.",
             "9|merged|9|This defect entry describes a case that is covered in another defect "
             "report, which has already been entered into the database. This defect entry will "
             "no longer be handled individually.",
             "10|closed|10|This issue has been completely resolved.",
             "11|reopened|11|This defect was thought to be closed, but new information requires "
             "more work to be done.",
             "999|draft|9000|This defect is a draft. It is not yet valid."}));
}

// Each insert leaves the id column out, so the engine assigns the id. For example, status already
// holds 999, so the next status gets 1000, and stakeholder holds only 0, so the next one gets 1.
// The empty defectlist table starts at 1.
TEST_F(NewDatabaseTest, CountersContinueWhereTheDefaultRowsLeftThem) {
    struct Case {
        const char* insert;
        qint32 expectedId;
    };
    const Case cases[] = {
        {"INSERT INTO status (status, sys_sortorder) VALUES ('waiting', 12)", 1000},
        {"INSERT INTO stakeholder (email, displayname) VALUES ('a@example.com', 'A')", 1},
        {"INSERT INTO component (component) VALUES ('Editor')", 2},
        {"INSERT INTO priority (priority) VALUES ('urgent')", 5},
        {"INSERT INTO filter (userid, filtername) VALUES (0, 'mine')", 7},
        {"INSERT INTO views (userid, viewname) VALUES (0, 'wide')", 2},
        {"INSERT INTO defectlist (subject) VALUES ('first')", 1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(session_.Execute(c.insert), hr::Ok) << c.insert;
        qint32 id = 0;
        // LastInsertId reports the id of the row just inserted by this session; it is checked
        // right after each Execute so one case cannot read another's id.
        ASSERT_EQ(session_.LastInsertId(id), hr::Ok);
        EXPECT_EQ(id, c.expectedId) << c.insert;
    }
}

TEST_F(NewDatabaseTest, AsksForTheWorkflowAndStoresTheStandardOneInFileOrder) {
    const auto asked = prompt_.Asks(ScriptedPrompt::Kind::Workflow);
    ASSERT_EQ(asked.size(), 1u);
    // The first ask of the Workflow kind carries "0" as its text, which is the dialog's starting
    // choice.
    EXPECT_EQ(asked[0].text, "0") << "the dialog starts on the standard workflow";
    // Compares the stored transitions with WorkflowRows(230) in sort order; the next line also
    // pins their number to 35.
    EXPECT_EQ(Select(kTransitionsQuery), WorkflowRows(230));
    EXPECT_EQ(Select(kTransitionsQuery).size(), 35);
}

// The first defect's ids all match default rows or the stakeholder inserted here, and every lookup
// id of the second matches none.
TEST_F(NewDatabaseTest, TheListViewKeepsDefectsWhoseLookupsMatchNothing) {
    ASSERT_EQ(session_.Execute("INSERT INTO stakeholder (email, displayname) VALUES "
                               "('anna@example.com', 'Anna Berg')"),
              hr::Ok);
    // Stakeholder 1 is Anna Berg (the first id after the default 0), so toid 1 resolves to her and
    // fromid 0 to "- ? -".
    ASSERT_EQ(session_.Execute("INSERT INTO defectlist (statusid, priorityid, severityid, subject, "
                               "componentid, toid, fromid) VALUES (2, 3, 4, 'known', 1, 1, 0)"),
              hr::Ok);
    ASSERT_EQ(session_.Execute("INSERT INTO defectlist (statusid, priorityid, severityid, subject, "
                               "componentid, toid, fromid) VALUES (555, 77, 78, 'orphan', 79, "
                               "80, 81)"),
              hr::Ok);
    EXPECT_EQ(Select("SELECT subject, status, priority, severity, component, [To.displayname], "
                     "[From.displayname], [Status.sys_sortorder] FROM DefectListQuery "
                     "ORDER BY defect_id"),
              QStringList({"known|open|high|critical|<none>|Anna Berg|- ? -|2",
                           "orphan|<null>|<null>|<null>|<null>|<null>|<null>|<null>"}));
}

TEST(NewDatabaseWorkflowTest, TheSimpleChoiceStoresTheSimpleWorkflow) {
    test::TestFolder folder;
    ScriptedPrompt prompt;
    // Passes choice 1 instead of letting the prompt decide; the stored transitions must then equal
    // WorkflowRows(233), 30 rows.
    const QString path = test::BuildNewDatabase(folder, "simple.quil", prompt, 1);
    const QStringList stored = Rows(path, kTransitionsQuery);
    EXPECT_EQ(stored, WorkflowRows(233));
    EXPECT_EQ(stored.size(), 30);
}

TEST(NewDatabaseWorkflowTest, WithoutABuiltInChoiceTheDatabaseIsCreatedWithoutWorkflow) {
    test::TestFolder folder;
    ScriptedPrompt prompt;
    const QString path = test::BuildNewDatabase(folder, "none.quil", prompt, 2);
    EXPECT_EQ(Rows(path, "SELECT count(*) FROM statustransitions"), QStringList({"0"}));
    // A database built with choice 2 is still stamped with dbversion 10 even though it holds no
    // transitions.
    EXPECT_EQ(Rows(path, "SELECT dbversion FROM versiontable"), QStringList({"10"}));
}

} // namespace
} // namespace quil
