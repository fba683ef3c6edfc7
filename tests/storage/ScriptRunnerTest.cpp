/*
 * Tests the script splitter and runner. Split walks a script through NextStatement the way the
 * runner does. Its table of cases spells out how go, a trailing !, the -! marker, comment lines
 * and line ends cut a script into statements. RunScriptTest runs scripts on a test database while
 * a ScriptedPrompt records and answers the message boxes. These tests check which failures are
 * reported, whether the run goes on after one, and that an absent script resource raises an
 * assertion.
 */
#include "storage/ScriptRunner.h"
#include "base/Check.h"
#include "base/UserPrompt.h"
#include "storage/DbQuery.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace quil {
namespace {

using test::ScriptedPrompt;
using Statements = std::vector<std::pair<QByteArray, bool>>; // text, ignore errors

// Every statement the splitter finds in the script, in order, as the runner walks it.
Statements Split(const QByteArray& script) {
    Statements found;
    // NextStatement works on a raw byte range, so the script is handed over as begin and end
    // pointers and each call resumes where the previous statement ended.
    const char* position = script.constData();
    const char* end = position + script.size();
    while (position < end) {
        const ScriptStatement statement = NextStatement(position, end);
        // If next did not move past position, the loop would never end; the expectation makes such
        // a splitter fail instead of hanging.
        EXPECT_GT(statement.next, position) << "the splitter must make progress";
        position = statement.next;
        // Stretches holding only blanks or comment lines come back with empty text and are not
        // statements, so they are skipped; this is why the white-space-only case expects nothing.
        if (!statement.text.isEmpty())
            found.emplace_back(statement.text, statement.ignoreErrors);
    }
    return found;
}

TEST(ScriptSyntaxTest, SplitsStatementsByTheRunnersRules) {
    struct Case {
        const char* name;
        QByteArray script;
        Statements expected;
    };
    // Several cases show that the splitter looks only at go and the character after it. For
    // example, "as ago from" is cut after "as a", and quotes are not respected. An unterminated
    // last statement, or a ! that is the final byte, yields nothing.
    const Case cases[] = {
        {"go in any case on a line of its own",
         "select 1\nGO\nselect 2\ngo\nselect 3\nGo\n",
         {{"select 1", false}, {"select 2", false}, {"select 3", false}}},
        {"go followed by a letter or digit inside a word does not end",
         "select category, go1 from cargo2\ngo\n",
         {{"select category, go1 from cargo2", false}}},
        {"a word ending in go followed by a blank ends the statement there",
         "select 1 as ago from t\ngo\n",
         {{"select 1 as a", false}, {"from t", false}}},
        {"only go and the next character are looked at, even inside quotes",
         "select 1 from t where x='ago' \ngo\n",
         {{"select 1 from t where x='a", false}, {"'", false}}},
        {"go at the very end of the text ends the statement",
         "select 1\ngo",
         {{"select 1", false}}},
        {"! at the line end, directly after the statement",
         "insert into t values (1)!\ninsert into t values (2)!\n",
         {{"insert into t values (1)", false}, {"insert into t values (2)", false}}},
        {"! inside a line belongs to the statement",
         "select 'a!b' from t!\n",
         {{"select 'a!b' from t", false}}},
        {"-! marks the statement to ignore errors, without trailing dashes and blanks",
         "drop view v -!\ndrop view w--!\ndrop view x - -!\n",
         {{"drop view v", true}, {"drop view w", true}, {"drop view x", true}}},
        {"comment lines between statements are skipped",
         "-- heading\n--\nselect 1\ngo\n-- between\n\n   -- indented\nselect 2!\n",
         {{"select 1", false}, {"select 2", false}}},
        {"-- inside a statement is kept",
         "select 1 -- the first\n, 2\ngo\n",
         {{"select 1 -- the first\n, 2", false}}},
        {"an unterminated last statement is dropped",
         "select 1\ngo\nselect 2\n",
         {{"select 1", false}}},
        {"! as the very last character terminates nothing",
         "select 1!\nselect 2!",
         {{"select 1", false}}},
        {"CR LF line ends",
         "-- comment\r\nselect 1\r\ngo\r\nselect 2!\r\ndrop view v -!\r\n",
         {{"select 1", false}, {"select 2", false}, {"drop view v", true}}},
        {"white space and comments only", "\r\n  \t-- nothing here\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Split(c.script), c.expected);
    }
}

// Count returns -1 when the query fails, so such a failure shows up both as a failed expectation
// and as a wrong count.
class RunScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = folder_.CreateDatabase("script.quil");
        ASSERT_EQ(session_.Open(path_), hr::Ok);
    }
    qint64 Count(const char* sql) {
        qint64 value = -1;
        EXPECT_EQ(db::QueryInteger(session_, sql, value), hr::Ok) << sql;
        return value;
    }

    test::TestFolder folder_;
    QString path_;
    db::Session session_;
    ScriptedPrompt prompt_;
};

// Two statements fail here: the insert into the missing table nosuch and the select from nowhere.
// The other three succeed, so table t ends with rows 1 and 2 if the runner goes on.
const QByteArray kTwoFailures = "create table t (x int)!\n"
                                "insert into nosuch values (1)!\n"
                                "insert into t values (1)!\n"
                                "select * from nowhere\n"
                                "go\n"
                                "insert into t values (2)!\n";

// Two answers are queued, one for each failed statement's message box.
TEST_F(RunScriptTest, ReportsEachFailedStatementWithItsTextAndGoesOn) {
    prompt_.AnswerMessage(answer::Yes);
    prompt_.AnswerMessage(answer::No); // the answer does not stop the script
    EXPECT_TRUE(RunScript(session_, kTwoFailures, true));

    const auto boxes = prompt_.Asks(ScriptedPrompt::Kind::Message);
    // Exactly two boxes shows that only the failing statements are reported; the other three run
    // without a message.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].text.contains("insert into nosuch values (1)"))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[1].text.contains("select * from nowhere")) << boxes[1].text.toStdString();
    // The engine's own words come with the statement.
    EXPECT_TRUE(boxes[0].text.contains("no such table: nosuch")) << boxes[0].text.toStdString();
    // Each failure box offers Yes and No, whatever the answer turns out to be.
    for (const auto& box : boxes)
        EXPECT_EQ(box.style & mb::ButtonMask, mb::YesNo);
    // Two rows in t shows that both inserts after a failure still ran.
    EXPECT_EQ(Count("SELECT count(*) FROM t"), 2);
}

TEST_F(RunScriptTest, StopsAtTheFirstFailureWhenNotToContinue) {
    prompt_.AnswerMessage(answer::Yes);
    EXPECT_FALSE(RunScript(session_, kTwoFailures, false));
    EXPECT_EQ(prompt_.Asks(ScriptedPrompt::Kind::Message).size(), 1u);
    // Table t exists because its create statement ran before the first failure, so the count is 0
    // rather than a query error.
    EXPECT_EQ(Count("SELECT count(*) FROM t"), 0) << "nothing after the failure ran";
}

// The trailing -! lets the drop fail without a message box, and the statement after it must still
// run.
TEST_F(RunScriptTest, DroppingAMissingViewMarkedToIgnoreErrorsRunsSilently) {
    const QByteArray script = "drop view DefectListQuery -!\n"
                              "create table after_drop (x int)\n"
                              "go\n";
    EXPECT_TRUE(RunScript(session_, script, false));
    // An empty log shows that the prompt was never asked anything, not even a message.
    EXPECT_TRUE(prompt_.Log().empty());
    EXPECT_EQ(Count("SELECT count(*) FROM sqlite_master WHERE name='after_drop'"), 1);
}

TEST_F(RunScriptTest, AMissingScriptResourceIsAnAssertion) {
    try {
        // No script resource is loaded for this id, and the runner reports that by throwing
        // check::assertion_failed with that exact text, not by returning false.
        RunScriptResource(189, session_, true);
        FAIL() << "a missing script ran";
    } catch (const check::assertion_failed& e) {
        EXPECT_STREQ(e.what(), "could not load sql commands from resource file");
    }
}

} // namespace
} // namespace quil
