/*
 * Tests that ToolApproval asks through a scripted prompt before a tool command line runs. It
 * checks that a yes is stored in the settings and reported through the persist callback, that a no
 * is followed by a notice and stores nothing, and that an approval covers exactly one line of one
 * tool of one database. ScriptedPrompt hands out the queued answers in order and logs each
 * question text.
 */
#include "workflow_mail/ToolApproval.h"

#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/UserPrompt.h"
#include "support/ScriptedPrompt.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

namespace quil {
namespace {

using test::ScriptedPrompt;

const QString kDatabase = QStringLiteral("/srv/team/team.quil");

class ToolApprovalTest : public ::testing::Test {
protected:
    // Each call builds a fresh ToolApproval over the same settings_, so a new instance sees
    // whatever an earlier one stored. The database lambda reads database_ at call time, which lets
    // a test switch databases between calls.
    ToolApproval Approval() {
        return ToolApproval(
            settings_, [this] { return database_; }, [this] { ++persisted_; });
    }

    ScriptedPrompt prompt_;
    LocalSettings settings_;
    QString database_ = kDatabase;
    int persisted_ = 0;
};

// The question shows the whole line and the program as this computer would start it.
TEST_F(ToolApprovalTest, ANewLineRunsOnlyAfterTheUserSawItWholeAndSaidYes) {
    // The line holds shell redirection. The question must quote it verbatim and also show the
    // resolved path of sh in double quotes.
    const QString line = QStringLiteral("sh -c \"id > /tmp/owned\" %to%");
    ToolApproval approval = Approval();
    prompt_.AnswerMessage(answer::Yes);
    EXPECT_TRUE(approval.MayRun(Tool::Mail, line));
    ASSERT_EQ(prompt_.MessageTexts().size(), 1);
    const QString question = prompt_.MessageTexts()[0];
    EXPECT_TRUE(question.contains(line)) << question.toStdString();
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sh"));
    ASSERT_FALSE(shell.isEmpty());
    EXPECT_TRUE(question.contains("\"" + shell + "\"")) << question.toStdString();
    EXPECT_EQ(persisted_, 1) << "kept at once";

    // Asked once: the same line runs from then on without a question.
    EXPECT_TRUE(approval.MayRun(Tool::Mail, line));
    // A brand-new instance also runs the line without asking, so the approval lives in settings_
    // and not in the ToolApproval object.
    EXPECT_TRUE(Approval().MayRun(Tool::Mail, line));
    EXPECT_EQ(prompt_.MessageTexts().size(), 1);
}

// A No brings a second message, answered Ok, that names the tool as "ZIP". Nothing is persisted,
// so the next call asks again, giving 2 + 2 = 4 messages.
TEST_F(ToolApprovalTest, NoRunsNothingSaysSoAndAsksAgainNextTime) {
    const QString line = QStringLiteral("/opt/mailer \"%textfile%\"");
    ToolApproval approval = Approval();
    prompt_.AnswerMessage(answer::No);
    prompt_.AnswerMessage(answer::Ok);
    EXPECT_FALSE(approval.MayRun(Tool::Zip, line));
    ASSERT_EQ(prompt_.MessageTexts().size(), 2);
    // A program that cannot be found is still shown, with a note that it is not on this computer.
    EXPECT_TRUE(prompt_.MessageTexts()[0].contains("\"/opt/mailer\" (not found on this computer)"));
    EXPECT_EQ(prompt_.MessageTexts()[1], FormatMessage(msg::ToolLineNotApproved, "ZIP"));
    EXPECT_EQ(persisted_, 0);

    prompt_.AnswerMessage(answer::No);
    prompt_.AnswerMessage(answer::Ok);
    EXPECT_FALSE(approval.MayRun(Tool::Zip, line));
    EXPECT_EQ(prompt_.MessageTexts().size(), 4);
}

// What was approved is one line of one tool of one database: anything else asks.
TEST_F(ToolApprovalTest, AChangedLineAnotherToolOrAnotherDatabaseAsksAgain) {
    const QString line = QStringLiteral("mailer -to \"%to%\" \"%textfile%\"");
    ApproveToolLine(settings_, kDatabase, Tool::Mail, line);
    ToolApproval approval = Approval();
    EXPECT_TRUE(approval.MayRun(Tool::Mail, line));
    // An empty line is allowed without any question.
    EXPECT_TRUE(approval.MayRun(Tool::Mail, QString())) << "an empty line runs nothing";
    EXPECT_TRUE(prompt_.Log().empty());

    const struct {
        const char* name;
        Tool tool;
        QString line;
        QString database;
    } askedAgain[] = {
        {"changed line", Tool::Mail, line + QStringLiteral(" --config=/tmp/x"), kDatabase},
        {"other tool", Tool::Zip, line, kDatabase},
        {"other database", Tool::Mail, line, QStringLiteral("/srv/other/team.quil")},
    };
    // Each case answers No and then Ok, which is two messages per case, so three cases give the 6
    // asserted below.
    for (const auto& c : askedAgain) {
        SCOPED_TRACE(c.name);
        database_ = c.database;
        prompt_.AnswerMessage(answer::No);
        prompt_.AnswerMessage(answer::Ok);
        EXPECT_FALSE(approval.MayRun(c.tool, c.line));
    }
    EXPECT_EQ(prompt_.Asks(ScriptedPrompt::Kind::Message).size(), 6u);
}

} // namespace
} // namespace quil
