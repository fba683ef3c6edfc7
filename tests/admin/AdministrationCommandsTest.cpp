#include "admin/AdministrationCommands.h"
#include "base/Messages.h"
#include "storage/DbQuery.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace quil {
namespace {

using test::ScriptedPrompt;
using Kind = ScriptedPrompt::Kind;

class AdministrationCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(folder_.Path("xdg"));
        previousDataHome_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", folder_.Path("xdg").toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", previousDataHome_); }

    test::TestFolder folder_;
    ScriptedPrompt prompt_;
    QByteArray previousDataHome_;
};

TEST_F(AdministrationCommandsTest, CreateNewMakesTheFileAndRemembersItsPath) {
    AdministrationCommands commands;
    const QString path = folder_.Path("new.quil");
    prompt_.AnswerFile(path);
    prompt_.AnswerWorkflow(0);
    commands.CreateNew();
    EXPECT_EQ(commands.ChosenPath(), path);
    db::Session session;
    ASSERT_EQ(session.Open(path), hr::Ok);
    qint64 version = 0;
    ASSERT_EQ(db::QueryInteger(session, "SELECT dbversion FROM versiontable", version), hr::Ok);
    EXPECT_EQ(version, 10);
    EXPECT_EQ(prompt_.Asks(Kind::File).at(0).text, QStringLiteral("./default.quil"));
}

TEST_F(AdministrationCommandsTest, CancelledFileChoicesDoNothing) {
    AdministrationCommands commands;
    prompt_.AnswerFile(std::nullopt);
    prompt_.AnswerFile(std::nullopt);
    prompt_.AnswerFile(std::nullopt);
    commands.CreateNew();
    commands.Repair();
    EXPECT_FALSE(commands.Open());
    EXPECT_TRUE(commands.ChosenPath().isEmpty());
    EXPECT_TRUE(prompt_.MessageTexts().isEmpty());
}

TEST_F(AdministrationCommandsTest, RepairOfAFileInUseShowsWhyAndLeavesItAlone) {
    AdministrationCommands commands;
    const QString path = folder_.Path("team.quil");
    prompt_.AnswerFile(path);
    prompt_.AnswerWorkflow(0);
    commands.CreateNew();

    db::Session other;
    ASSERT_EQ(other.Open(path), hr::Ok);
    prompt_.AnswerFile(path);
    prompt_.AnswerMessage(answer::Ok);
    commands.Repair();
    ASSERT_EQ(prompt_.MessageTexts().size(), 1);
    EXPECT_EQ(prompt_.MessageTexts().at(0), FormatMessage(160, MessageText(164)));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + ".1"));
    EXPECT_EQ(prompt_.WaitCursorDepth(), 0);
}

TEST_F(AdministrationCommandsTest, OpenEndsWithTheChosenPath) {
    AdministrationCommands commands;
    prompt_.AnswerFile(QStringLiteral("/data/team.quil"));
    EXPECT_TRUE(commands.Open());
    EXPECT_EQ(commands.ChosenPath(), QStringLiteral("/data/team.quil"));
    EXPECT_EQ(prompt_.Asks(Kind::File).at(0).text, QStringLiteral("./*.quil"));
}

} // namespace
} // namespace quil
