/*
 * Tests reading workflow texts, which are whitespace-separated triples of from status, to status
 * and the words a comment needs, and storing them in the statustransitions table. kStandard and
 * kSimple are the exact contents of built-in texts 230 and 233, and Triples and Transitions
 * convert between Transition and tuples so that whole lists can be compared in order. The table
 * tests run on both engines. They first fill the table with old rows out of order, then check that
 * storing replaces everything and numbers sys_sortorder 0, 1, 2, and so on, and that malformed
 * text changes nothing.
 */
#include "storage/Workflow.h"
#include "base/Check.h"
#include "storage/DbQuery.h"
#include "storage/ScriptRunner.h"
#include "support/EngineDatabase.h"
#include "support/QtPrinters.h"
#include "support/TestDatabase.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <optional>
#include <tuple>
#include <vector>

namespace quil {
namespace {

using Triple = std::tuple<int, int, int>; // from, to, words

// Compared by vector equality, so both order and count (35 triples) matter; the values -1 and 999
// are read as written.
const std::vector<Triple> kStandard = {
    {1, 2, 0},  {1, 3, 0},  {1, 7, 3},   {1, 8, 3},  {1, 9, 3},  {0, 1, 0},   {0, 2, 0},
    {2, 3, 0},  {2, 4, 0},  {2, -1, 0},  {2, 7, 3},  {2, 8, 3},  {2, 9, 3},   {2, 1, 3},
    {3, 4, 0},  {3, 2, 3},  {4, 5, 0},   {4, 2, 3},  {4, 3, 0},  {5, 6, 0},   {5, 2, 3},
    {5, 4, 0},  {6, 10, 0}, {6, 11, 3},  {7, 10, 0}, {7, 11, 3}, {8, 10, 0},  {8, 11, 3},
    {9, 10, 0}, {9, 11, 3}, {10, 11, 3}, {11, 2, 0}, {11, 7, 3}, {999, 1, 0}, {999, 2, 0}};

// The 30 triples expected from built-in text 233.
const std::vector<Triple> kSimple = {
    {2, 4, 0},  {2, 5, 0},  {2, 6, 0},  {0, 2, 0},  {2, -1, 0}, {2, 7, 3},  {2, 8, 3},   {2, 9, 3},
    {4, 5, 0},  {4, 6, 0},  {4, 2, 3},  {5, 6, 0},  {5, 2, 3},  {5, 4, 0},  {6, 10, 0},  {6, 11, 3},
    {7, 10, 0}, {7, 11, 3}, {8, 10, 0}, {8, 11, 3}, {9, 10, 0}, {9, 11, 3}, {10, 11, 3}, {11, 4, 0},
    {11, 5, 0}, {11, 6, 0}, {11, 7, 3}, {11, 8, 3}, {11, 9, 3}, {999, 2, 0}};

// Fields go in the same order as Triple: from, to, words.
std::vector<Triple> Triples(const std::vector<Transition>& transitions) {
    std::vector<Triple> triples;
    for (const Transition& t : transitions)
        triples.emplace_back(t.fromStatus, t.toStatus, t.commentWordsRequired);
    return triples;
}

std::vector<Transition> Transitions(const std::vector<Triple>& triples) {
    std::vector<Transition> transitions;
    for (const auto& [from, to, words] : triples)
        transitions.push_back({from, to, words});
    return transitions;
}

TEST(WorkflowFileTest, BuiltInFilesHoldExactlyTheirTransitionsInOrder) {
    EXPECT_EQ(Triples(ParseWorkflow(LoadWorkflowText(230))), kStandard);
    EXPECT_EQ(Triples(ParseWorkflow(LoadWorkflowText(233))), kSimple);
}

TEST(WorkflowFileTest, AnyWhiteSpaceSeparatesAndNegativeNumbersAreRead) {
    // Tabs, CR LF, leading blanks and empty lines all separate numbers, and a triple may span
    // lines: "7\n\n8 \t 3" yields {7, 8, 3}.
    EXPECT_EQ(Triples(ParseWorkflow("2\t-1 0\r\n  7\n\n8   \t 3")),
              (std::vector<Triple>{{2, -1, 0}, {7, 8, 3}}));
}

TEST(WorkflowFileTest, TextsThatAreNotWholeTriplesEndingAtTheLastNumberAreMalformed) {
    // The text must end exactly on the last digit of a complete triple. Any trailing white space,
    // an incomplete triple, empty text and non-numbers are all rejected.
    const char* malformed[] = {
        "1\t2\t0\r\n",  // a line break after the last number
        "1\t2\t0 ",     // a blank after the last number
        "1 2 0\r\n1 3", // an incomplete triple
        "1 2",          // not even one triple
        "",             // nothing at all
        "1 2 zero",     // not a number
    };
    for (const char* text : malformed) {
        SCOPED_TRACE(text);
        try {
            ParseWorkflow(text);
            ADD_FAILURE() << "accepted";
        } catch (const check::assertion_failed& e) {
            EXPECT_STREQ(e.what(), "malformed input stream");
        }
    }
}

// The status transitions of a new database on the engine of the test.
class WorkflowTableTest : public ::testing::TestWithParam<test::Engine> {
protected:
    void SetUp() override {
        // Skips the Server instance when no test server is configured.
        QUILLON_SKIP_WITHOUT_SERVER(GetParam());
        // Kept in an optional so that the database is created only after the skip check has
        // passed.
        database_.emplace(GetParam(), folder_);
    }

    // The statustransitions table holding `rows` rows of old content instead.
    void Prepare(int rows) {
        // Prepare may run several times per test, but the session is opened only the first time or
        // after a Close.
        if (!session_.IsOpen()) {
            ASSERT_EQ(session_.Open(database_->Address()), hr::Ok);
        }
        ASSERT_EQ(session_.Execute("DELETE FROM statustransitions"), hr::Ok);
        // Old rows are stored out of order, so that reuse must follow sys_sortorder.
        for (int i = 0; i < rows; ++i)
            ASSERT_EQ(session_.Execute("INSERT INTO statustransitions (fromStatus, toStatus, "
                                       "sys_sortorder, commentWordsRequired) VALUES (?, ?, ?, 9)",
                                       {100 + i, 200 + i, rows - i}),
                      hr::Ok);
    }

    // The table's content in sys_sortorder order; the sort orders must count 0, 1, 2, ...
    std::vector<Triple> Stored() {
        db::Query query;
        EXPECT_EQ(query.Open(session_, "SELECT fromStatus, toStatus, commentWordsRequired, "
                                       "sys_sortorder FROM statustransitions ORDER BY "
                                       "sys_sortorder, rowid"),
                  hr::Ok);
        std::vector<Triple> triples;
        while (query.MoveNext() == hr::Ok) {
            // The sort order must equal the row's position in the result.
            EXPECT_EQ(query.Value(3).toInt(), int(triples.size())) << "sys_sortorder";
            triples.emplace_back(query.Value(0).toInt(), query.Value(1).toInt(),
                                 query.Value(2).toInt());
        }
        return triples;
    }

    // Every row as stored, in storage order.
    QString Snapshot() {
        db::Query query;
        // Sorted by rowid and including the sort order and words, so any change to any row alters
        // the snapshot.
        EXPECT_EQ(query.Open(session_,
                             "SELECT fromStatus, toStatus, sys_sortorder, "
                             "commentWordsRequired FROM statustransitions ORDER BY rowid"),
                  hr::Ok);
        QStringList rows;
        while (query.MoveNext() == hr::Ok)
            rows << QStringLiteral("%1,%2,%3,%4")
                        .arg(query.Value(0).toInt())
                        .arg(query.Value(1).toInt())
                        .arg(query.Value(2).toInt())
                        .arg(query.Value(3).toInt());
        return rows.join(QLatin1Char(';'));
    }

    test::TestFolder folder_;
    std::optional<test::EngineDatabase> database_;
    db::Session session_;
};

TEST_P(WorkflowTableTest, InsertingReplacesTheWholeContentWhateverWasThere) {
    // The first six triples of kSimple. The old row counts 0, 2, 6 and 11 give a table that is
    // empty, shorter than, as long as, and longer than the new content.
    const std::vector<Triple> workflow(kSimple.begin(), kSimple.begin() + 6);
    for (int oldRows : {0, 2, 6, 11}) {
        SCOPED_TRACE(oldRows);
        // Closing makes Prepare reopen the session for each round.
        session_.Close();
        Prepare(oldRows);
        EXPECT_TRUE(InsertWorkflow(Transitions(workflow), session_));
        EXPECT_EQ(Stored(), workflow);
    }
}

TEST_P(WorkflowTableTest, LoadingABuiltInWorkflowStoresItInFileOrder) {
    // 40 old rows exceed both built-ins (35 and 30), and loading 233 after 230 must also shrink
    // the table.
    Prepare(40);
    EXPECT_TRUE(LoadWorkflowResource(230, session_));
    EXPECT_EQ(Stored(), kStandard);
    EXPECT_TRUE(LoadWorkflowResource(233, session_));
    EXPECT_EQ(Stored(), kSimple);
}

// The workflow dialog's choice: 0 the standard workflow, 1 the simple one, nothing else.
TEST_P(WorkflowTableTest, TheDialogsChoiceLoadsItsBuiltInWorkflow) {
    Prepare(3);
    // Choice 0 stores the content of text 230 and choice 1 the content of text 233.
    EXPECT_TRUE(LoadChosenWorkflow(0, session_));
    EXPECT_EQ(Stored(), kStandard);
    EXPECT_TRUE(LoadChosenWorkflow(1, session_));
    EXPECT_EQ(Stored(), kSimple);
    for (int choice : {-1, 2}) {
        // Rejected choices leave the table as the previous load left it.
        EXPECT_FALSE(LoadChosenWorkflow(choice, session_)) << choice;
        EXPECT_EQ(Stored(), kSimple) << choice;
    }
}

TEST_P(WorkflowTableTest, AMalformedTextWritesNothing) {
    Prepare(3);
    const QString before = Snapshot();
    // A trailing line break and an incomplete triple. Both must throw before anything is deleted
    // or inserted.
    for (const QByteArray& text : {QByteArray("5 6 0\r\n"), QByteArray("5 6 0\t7 8")}) {
        EXPECT_THROW(ReadWorkflow(text, session_), check::assertion_failed);
        EXPECT_EQ(Snapshot(), before);
    }
}

// Instances are named File and Server by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, WorkflowTableTest, test::BothEngines(), test::EngineName);

} // namespace
} // namespace quil
