/*
 * Tests AdministrationCommands' CreateNew, Repair and Open through a ScriptedPrompt, which hands
 * out queued answers for file choices, messages and retries in the order they were queued and
 * records what it was asked. Each test queues its answers before the call that uses them. The
 * tests then check the database files on disk and the texts shown. SetUp points XDG_DATA_HOME at a
 * folder inside the test folder and resets the settings. TearDown puts the old value back, so no
 * test sees settings left by another.
 */
#include "admin/AdministrationCommands.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/Result.h"
#include "storage/ChildProcess.h"
#include "storage/DbQuery.h"
#include "storage/MaintenanceFiles.h"
#include "storage/MaintenanceLock.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"
#include "workstation/LocalSettings.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <gtest/gtest.h>

namespace quil {
namespace {

using test::ScriptedPrompt;
using Kind = ScriptedPrompt::Kind;

class AdministrationCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The previous value is saved before it is overwritten, so TearDown can restore it for the
        // rest of the test program.
        QDir().mkpath(folder_.Path("xdg"));
        previousDataHome_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", folder_.Path("xdg").toLocal8Bit());
        // A file created here is where the next choice starts: each test starts afresh.
        settings_ = LocalSettings{};
    }
    // Undoes SetUp in reverse: the environment first, then the in-memory settings.
    void TearDown() override {
        qputenv("XDG_DATA_HOME", previousDataHome_);
        settings_ = LocalSettings{};
    }

    // Queues a file answer and workflow 0, in the order CreateNew consumes them, then creates the
    // database and returns its path for the test to use.
    QString CreateDatabase(AdministrationCommands& commands, const QString& name) {
        const QString path = folder_.Path(name);
        prompt_.AnswerFile(path);
        prompt_.AnswerWorkflow(0);
        commands.CreateNew();
        return path;
    }

    // Each test gets its own folder, so the database files and the XDG folder of one test never
    // meet another's.
    test::TestFolder folder_;
    LocalSettings settings_;
    // Answers are consumed in queue order, so a test that queues too few or in the wrong order
    // gets the wrong answer, not an error at the queue.
    ScriptedPrompt prompt_;
    QByteArray previousDataHome_;
};

// Besides the file and the remembered path, checks that the new database carries version 10 in
// versiontable and that the first file dialog proposed ./default.quil.
TEST_F(AdministrationCommandsTest, CreateNewMakesTheFileAndRemembersItsPath) {
    AdministrationCommands commands(settings_, prompt_);
    const QString path = folder_.Path("new.quil");
    prompt_.AnswerFile(path);
    prompt_.AnswerWorkflow(0);
    EXPECT_TRUE(commands.CreateNew()) << "the new database is the one to open";
    EXPECT_EQ(commands.ChosenPath(), path);
    db::Session session;
    ASSERT_EQ(session.Open(path), hr::Ok);
    qint64 version = 0;
    ASSERT_EQ(db::QueryInteger(session, "SELECT dbversion FROM versiontable", version), hr::Ok);
    EXPECT_EQ(version, 10);
    EXPECT_EQ(prompt_.Asks(Kind::File).at(0).text, QStringLiteral("./default.quil"));
}

// Three cancelled file answers, one each for CreateNew, Repair and Open in that order; none of
// them may show a message or record a path.
TEST_F(AdministrationCommandsTest, CancelledFileChoicesDoNothing) {
    AdministrationCommands commands(settings_, prompt_);
    prompt_.AnswerFile(std::nullopt);
    prompt_.AnswerFile(std::nullopt);
    prompt_.AnswerFile(std::nullopt);
    EXPECT_FALSE(commands.CreateNew());
    commands.Repair();
    EXPECT_FALSE(commands.Open());
    EXPECT_TRUE(commands.ChosenPath().isEmpty());
    EXPECT_TRUE(prompt_.MessageTexts().isEmpty());
}

// A second open session keeps the database in use, so Repair must stop with one message and leave
// no compacted copy.
TEST_F(AdministrationCommandsTest, RepairOfAFileInUseShowsWhyAndLeavesItAlone) {
    AdministrationCommands commands(settings_, prompt_);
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
    EXPECT_EQ(prompt_.MessageTexts().at(0),
              FormatMessage(msg::DatabaseLocked, MessageText(msg::DatabaseInUse)));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + ".1"));
    // A depth of 0 shows that every wait cursor shown during the failed repair was taken down
    // again.
    EXPECT_EQ(prompt_.WaitCursorDepth(), 0);
}

// The first line of the rescue file names who held the lock, and the restore question must quote
// it.
TEST_F(AdministrationCommandsTest, RepairOffersToRestoreWhatAMaintenanceThatDiedLeftLocked) {
    AdministrationCommands commands(settings_, prompt_);
    const QString path = CreateDatabase(commands, "team.quil");
    test::LeaveInterruptedMaintenance(path);
    QString lockedBy;
    ASSERT_TRUE(ReadRescueFirstLine(path, lockedBy));

    // No: the question was the only thing that happened.
    prompt_.AnswerFile(path);
    // After No, the database is still moved aside: only the maintenance and rescue files exist,
    // not the database's own name.
    prompt_.AnswerMessage(answer::No);
    commands.Repair();
    const std::vector<ScriptedPrompt::Asked> asked = prompt_.Asks(Kind::Message);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].style & mb::ButtonMask, mb::YesNo);
    for (const QString& part : {lockedBy, QString("no other computer is still working on"),
                                QString("Restore the database now?")})
        EXPECT_TRUE(asked[0].text.contains(part)) << asked[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(MaintenanceFilePath(path)));
    EXPECT_TRUE(QFile::exists(RescueFilePath(path)));

    // Yes: restored and told so; nothing was compacted.
    prompt_.AnswerFile(path);
    prompt_.AnswerMessage(answer::Yes);
    prompt_.AnswerMessage(answer::Ok);
    commands.Repair();
    // Three texts in all: the question from the No run, the question from this run, and the report
    // that the database is back.
    ASSERT_EQ(prompt_.MessageTexts().size(), 3);
    EXPECT_TRUE(prompt_.MessageTexts().at(2).contains("is available again"))
        << prompt_.MessageTexts().at(2).toStdString();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(RescueFilePath(path)));
    EXPECT_FALSE(QFile::exists(path + ".1"));
    EXPECT_EQ(prompt_.WaitCursorDepth(), 0);
    db::Session session;
    EXPECT_EQ(session.Open(path), hr::Ok);
}

// Another process holds the maintenance lock, so the repair meets a live lock and must not offer a
// restore.
TEST_F(AdministrationCommandsTest, RepairOfAFileARunningMaintenanceHoldsKeepsMessage160) {
    AdministrationCommands commands(settings_, prompt_);
    const QString path = CreateDatabase(commands, "team.quil");
    test::HeldInOtherProcess running([path] {
        // The lock is made with new and never deleted, so its destructor never runs in the other
        // process.
        return (new MaintenanceLock(path, "compacting and repairing database", true))->IsHeld();
    });
    ASSERT_TRUE(running.Taken());
    QString lockMessage;
    ASSERT_TRUE(IsLockedForMaintenance(path, lockMessage));

    // The compaction's own attempt to read the settings waits for the lock as always.
    prompt_.AnswerFile(path);
    // Cancelling the retry makes Repair throw database_unavailable rather than return.
    prompt_.AnswerRetry(answer::Cancel);
    EXPECT_THROW(commands.Repair(), database_unavailable);
    const std::vector<ScriptedPrompt::Asked> retries = prompt_.Asks(Kind::Retry);
    ASSERT_EQ(retries.size(), 1);
    // The retry text is DatabaseLocked filled with the message the lock itself reports.
    EXPECT_EQ(retries[0].retry.message, FormatMessage(msg::DatabaseLocked, lockMessage));
    EXPECT_TRUE(prompt_.Asks(Kind::Message).empty()) << "no offer to restore";
    EXPECT_TRUE(QFile::exists(MaintenanceFilePath(path)));
}

TEST_F(AdministrationCommandsTest, OpenEndsWithTheChosenPath) {
    AdministrationCommands commands(settings_, prompt_);
    prompt_.AnswerFile(QStringLiteral("/data/team.quil"));
    EXPECT_TRUE(commands.Open());
    EXPECT_EQ(commands.ChosenPath(), QStringLiteral("/data/team.quil"));
    EXPECT_EQ(prompt_.Asks(Kind::File).at(0).text, QStringLiteral("./*.quil"));
}

} // namespace
} // namespace quil
