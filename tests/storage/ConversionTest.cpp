/*
 * Tests converting old database files to the current version, and the version check that refuses a
 * file, converts it after asking, or passes it. Each test builds a fixture file of a chosen
 * version and answers questions through a scripted prompt. It then compares the result with a
 * freshly created database by schema dump and by the rows of the main tables. Other tests cover
 * the backup written before any change: its bytes, mode, group and owner; that it reaches the disk
 * before the database changes; and that an existing backup is replaced only when the user agrees.
 */
#include "FileModes.h"
#include "SyncRecorder.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/UserPrompt.h"
#include "storage/DataConnection.h"
#include "storage/SchemaSetup.h"
#include "storage/ScriptRunner.h"
#include "storage/Workflow.h"
#include "support/SchemaSupport.h"
#include "support/ScriptedPrompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace quil {
namespace {

using test::FileBytes;
using test::Rows;
using test::ScriptedPrompt;
using test::WorkflowRows;
using Kind = ScriptedPrompt::Kind;

// Each query runs once before and once after a conversion. ORDER BY makes the two results
// comparable as lists.
const char* kDefects = "SELECT defect_id, statusid, priorityid, severityid, subject, description, "
                       "componentid, toid, fromid, foundbuild, fixedbuild, comments, history, "
                       "opened, modified, closed FROM defectlist ORDER BY defect_id";
// stakeholder_id>0 leaves out the id 0 row that conversion adds, so the rows before and after can
// match.
const char* kStakeholders = "SELECT stakeholder_id, email, displayname, loginname FROM stakeholder "
                            "WHERE stakeholder_id>0 ORDER BY stakeholder_id";
const char* kFilters = "SELECT id, userid, filtername, filtertext FROM filter ORDER BY id";
// Ordered by sort key, so a chosen workflow can be compared row by row.
const char* kTransitions = "SELECT fromStatus, toStatus, sys_sortorder, commentWordsRequired "
                           "FROM statustransitions ORDER BY sys_sortorder";

// The exact text shown when no conversion path exists.
const QString kNoConversion = QStringLiteral("This database version cannot be converted. Export "
                                             "all data, create a new database and import the "
                                             "data.");

class ConversionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptedPrompt creating;
        // The current schema is dumped from a newly created database, the reference that every
        // conversion must reach.
        currentSchema_ =
            test::SchemaDump(test::BuildNewDatabase(folder_, "current.quil", creating));
    }

    // Converts a fixture file of the version and checks what every conversion must give.
    void ConvertsKeepingTheData(int version) {
        SCOPED_TRACE(version);
        const QString path =
            test::BuildOldDatabase(folder_, version, QString("v%1.quil").arg(version));
        const QByteArray original = FileBytes(path);
        const QStringList defects = Rows(path, kDefects);
        const QStringList stakeholders = Rows(path, kStakeholders);
        QStringList filters = Rows(path, kFilters);
        ASSERT_EQ(defects.size(), 3);
        ASSERT_EQ(stakeholders.size(), 2);

        ScriptedPrompt prompt;
        // Only versions below 6 ask for a workflow. Answer 0 chooses the workflow that the
        // transitions are compared with at the end.
        const bool asksForWorkflow = version < 6;
        if (asksForWorkflow)
            prompt.AnswerWorkflow(0);
        EXPECT_TRUE(ConvertDatabase(path, test::AskedWorkflow));
        EXPECT_EQ(prompt.Asks(Kind::Workflow).size(), asksForWorkflow ? 1u : 0u);
        // Any message during conversion counts as a failure; the texts are printed to show which
        // one.
        EXPECT_TRUE(prompt.Asks(Kind::Message).empty())
            << prompt.MessageTexts().join("\n").toStdString();

        // The backup holds the file's bytes from before the conversion.
        EXPECT_EQ(FileBytes(path + ".bak"), original);
        EXPECT_EQ(test::SchemaDump(path), currentSchema_);
        // 10 is the version a new database reports, as the current-file test below shows.
        EXPECT_EQ(Rows(path, "SELECT dbversion FROM versiontable"), QStringList({"10"}));
        EXPECT_EQ(Rows(path, kDefects), defects);
        EXPECT_EQ(Rows(path, kStakeholders), stakeholders);
        // The filters of the file stay as they were; conversions only add the missing ones.
        const QStringList converted = Rows(path, kFilters);
        // The old filters keep their places at the start. Each of the three added filters of user
        // 0 then appears exactly once.
        EXPECT_EQ(converted.mid(0, filters.size()), filters);
        for (const char* added : {"my templates", "my drafts", "unread"})
            EXPECT_EQ(converted.filter(QString("|0|%1|").arg(added)).size(), 1) << added;
        if (asksForWorkflow) {
            EXPECT_EQ(Rows(path, kTransitions), WorkflowRows(230));
        }
    }

    test::TestFolder folder_;
    QString currentSchema_;
};

TEST_F(ConversionTest, Version2IsConvertedAndAsksForTheWorkflow) {
    ConvertsKeepingTheData(2);
}

TEST_F(ConversionTest, Version7IsConvertedWithoutAskingAndKeepsItsWorkflow) {
    // The workflow is read from a separate build of version 7. The converted v7 file must keep
    // those transitions unchanged.
    const QStringList workflow =
        Rows(test::BuildOldDatabase(folder_, 7, "before.quil"), kTransitions);
    ASSERT_FALSE(workflow.isEmpty());
    ConvertsKeepingTheData(7);
    EXPECT_EQ(Rows(folder_.Path("v7.quil"), kTransitions), workflow);
}

TEST_F(ConversionTest, EveryOldVersionReachesTheCurrentSchema) {
    // Versions 2 through 9 each run every check on a file of their own.
    for (int version = 2; version <= 9; ++version)
        ConvertsKeepingTheData(version);
}

TEST_F(ConversionTest, Version2GainsTheRowsOfTheLaterVersions) {
    const QString path = test::BuildOldDatabase(folder_, 2, "team.quil");
    {
        ScriptedPrompt prompt;
        // Answer 1 chooses a workflow other than answer 0; the check below expects 30 transitions
        // for it.
        prompt.AnswerWorkflow(1);
        ASSERT_TRUE(ConvertDatabase(path, test::AskedWorkflow));
    }
    db::Session session;
    ASSERT_EQ(session.Open(path), hr::Ok);
    // Conversion adds status rows 0 and 999 and a stakeholder with id 0.
    EXPECT_EQ(Rows(session, "SELECT status_id, status FROM status WHERE status_id IN (0, 999) "
                            "ORDER BY 1"),
              QStringList({"0|template", "999|draft"}));
    EXPECT_EQ(Rows(session, "SELECT stakeholder_id, email, displayname, loginname, sys_sortorder, "
                            "sys_readonly FROM stakeholder WHERE stakeholder_id=0"),
              QStringList({"0||- ? -|none|10000|-1"}));
    // The old sort keys become the rows' ids.
    EXPECT_EQ(
        Rows(session, "SELECT count(*) FROM component WHERE sys_sortorder IS NOT component_id"),
        QStringList({"0"}));
    // Every view that had columns gets Read, vFound and vFixed.
    EXPECT_EQ(Rows(session, "SELECT viewid, columnid, name, width, columnorder, sortorder, "
                            "descending, invisible FROM viewcolumns WHERE columnid>=15 "
                            "ORDER BY viewid, columnid"),
              QStringList({"1|15|Read|120|15|0|0|0", "1|16|vFound|60|16|0|0|0",
                           "1|17|vFixed|60|17|0|0|0", "2|15|Read|120|15|0|0|0",
                           "2|16|vFound|60|16|0|0|0", "2|17|vFixed|60|17|0|0|0"}));
    // Users 1 and 2 each get a settings row with the same values, no last template, and a save
    // date set.
    EXPECT_EQ(Rows(session, "SELECT UserId, Hotkey, AutoRefreshList, AutoCloseDB, NotifyOfChanges, "
                            "lastTemplateId IS NULL, dateLastSaved>0 FROM UserSettings ORDER BY 1"),
              QStringList({"1|619|60|5|0|1|1", "2|619|60|5|0|1|1"}));
    // All three defects get a last-read time.
    EXPECT_EQ(Rows(session, "SELECT count(*) FROM defectlist WHERE lastread>0"),
              QStringList({"3"}));
    const QStringList simple = Rows(session, kTransitions);
    EXPECT_EQ(simple.size(), 30) << "the simple workflow was chosen";

    // Users added from now on get ids from 1000, states too.
    for (const char* insert : {"INSERT INTO stakeholder (email) VALUES ('new@example.com')",
                               "INSERT INTO status (status) VALUES ('waiting')"}) {
        // An insert into either table after conversion gets id 1000, above the ids that conversion
        // kept.
        ASSERT_EQ(session.Execute(insert), hr::Ok);
        qint32 id = 0;
        ASSERT_EQ(session.LastInsertId(id), hr::Ok);
        EXPECT_EQ(id, 1000) << insert;
    }
}

TEST_F(ConversionTest, VersionsWithoutAConversionPathAreRefused) {
    // 0: a conversion was interrupted; 1: no script leads from it to version 2.
    for (int stored : {0, 1}) {
        SCOPED_TRACE(stored);
        // Versions 0 and 1 are written into a version 7 file, so only the stored number differs
        // from a file that converts.
        const QString path = test::BuildOldDatabase(folder_, 7, QString("v%1.quil").arg(stored));
        {
            db::Session session;
            ASSERT_EQ(session.Open(path), hr::Ok);
            ASSERT_EQ(session.Execute(QString("UPDATE versiontable SET dbversion=%1").arg(stored)),
                      hr::Ok);
        }
        const QByteArray original = FileBytes(path);
        ScriptedPrompt prompt;
        // Ok dismisses the single message.
        prompt.AnswerMessage(answer::Ok);
        EXPECT_FALSE(ConvertDatabase(path, test::AskedWorkflow));
        EXPECT_EQ(prompt.MessageTexts(), QStringList({kNoConversion}));
        // The file is byte for byte the same, and the backup holds the original bytes.
        EXPECT_EQ(FileBytes(path), original);
        EXPECT_EQ(FileBytes(path + ".bak"), original);
    }
}

TEST_F(ConversionTest, GermanStatesGetTheirDescriptions) {
    const QString path = test::BuildOldDatabase(folder_, 5, "german.quil");
    {
        db::Session session;
        ASSERT_EQ(session.Open(path), hr::Ok);
        // Status 1 and status 7 get German names; status 2 keeps its own name.
        ASSERT_EQ(session.Execute("UPDATE status SET status='Neu' WHERE status_id=1"), hr::Ok);
        ASSERT_EQ(session.Execute(QString::fromUtf8("UPDATE status SET status='zurückgewiesen' "
                                                    "WHERE status_id=7")),
                  hr::Ok);
    }
    ScriptedPrompt prompt;
    prompt.AnswerWorkflow(0);
    ASSERT_TRUE(ConvertDatabase(path, test::AskedWorkflow));
    // The German names get German descriptions. Status 2, with no description, reads as empty
    // through coalesce.
    EXPECT_EQ(
        Rows(path, "SELECT status_id, coalesce(statusdescription, '') FROM status WHERE status_id "
                   "IN (1, 2, 7) ORDER BY 1"),
        QStringList(
            {QString::fromUtf8("1|Diese Defektmeldung wurde neu eingetragen, aber noch nicht "
                               "bewertet. Der Bearbeiter (An:) muß entscheiden, ob der Defekt "
                               "bearbeitet oder zurückgewiesen werden soll."),
             "2|",
             QString::fromUtf8("7|Diese Defektmeldung wurde verworfen. Mögliche Gründe sind: Es "
                               "handelt sich nicht um einen Defekt, sondern um einen Fehler in der "
                               "Bedienung, oder die Defektmeldung ist hier an der falschen "
                               "Adresse.")}));
}

// The backup copy and its name are on the disk before the conversion changes the database, so
// a power cut in the middle leaves a whole backup to go back to.
TEST_F(ConversionTest, TheBackupIsOnTheDiskBeforeTheDatabaseChanges) {
    const struct {
        const char* name;
        bool olderBackup;
    } cases[] = {{"a first backup", false}, {"a backup replacing an older one", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = c.olderBackup ? "replaced.quil" : "first.quil";
        const QString path = test::BuildOldDatabase(folder_, 7, name);
        const QByteArray original = FileBytes(path);
        ScriptedPrompt prompt;
        if (c.olderBackup) {
            // An older backup makes the conversion ask before overwriting it, and Yes lets it go
            // on.
            folder_.WriteFile(name + ".bak", "an older backup");
            prompt.AnswerMessage(answer::Yes);
        }
        // At each sync the recorder calls this, noting whether the database still has its original
        // bytes.
        const test::SyncRecorder syncs([&] {
            return FileBytes(path) == original ? QStringLiteral("database unchanged")
                                               : QStringLiteral("database changed");
        });
        ASSERT_TRUE(ConvertDatabase(path, test::AskedWorkflow));
        // Exactly two syncs happen, both while the database is unchanged. The temporary backup
        // file, named from a template, is synced first, then the folder, which makes the renamed
        // backup's name last.
        EXPECT_EQ(syncs.Seen(),
                  QStringList({"file #" + name + ".bak.new-XXXXXX: database unchanged",
                               QStringLiteral("folder: database unchanged")}));
        EXPECT_EQ(FileBytes(path + ".bak"), original);
        EXPECT_NE(FileBytes(path), original);
    }
}

// The backup beside a team's database allows what the database allows, and to whom.
TEST_F(ConversionTest, TheBackupKeepsTheDatabasesModeGroupAndOwner) {
    const std::optional<gid_t> group = test::AnotherGroup();
    // Another group, and another owner only when running as root, so the backup must carry these
    // over rather than take the process's own.
    const std::optional<uid_t> owner =
        test::IsRoot() ? std::optional<uid_t>(test::kAnotherOwner) : std::nullopt;
    for (const mode_t mode : {0666, 0640}) {
        const QString path =
            test::BuildOldDatabase(folder_, 7, QString("team%1.quil").arg(mode, 0, 8));
        SCOPED_TRACE(path.toStdString());
        test::SetAttributes(path, mode, group, owner);
        const test::Attributes before = test::AttributesOf(path);
        // Umask 077 would give a new file no group or other permissions. Matching attributes show
        // they are copied from the database, not left to the umask.
        const test::ScopedUmask umask(077);
        ScriptedPrompt prompt;
        ASSERT_TRUE(ConvertDatabase(path, test::AskedWorkflow));
        EXPECT_EQ(test::AttributesOf(path + ".bak"), before);
    }
}

TEST_F(ConversionTest, AnExistingBackupIsOverwrittenOnlyWhenTheUserAgrees) {
    const QString path = test::BuildOldDatabase(folder_, 7, "team.quil");
    const QByteArray original = FileBytes(path);
    folder_.WriteFile("team.quil.bak", "an older backup");
    {
        ScriptedPrompt prompt;
        // No leaves both the database and the older backup as they were.
        prompt.AnswerMessage(answer::No);
        EXPECT_FALSE(ConvertDatabase(path, test::AskedWorkflow));
        EXPECT_EQ(prompt.MessageTexts(), QStringList({MessageText(msg::OverwriteBackup)}));
        // The question offers Yes and No only.
        EXPECT_EQ(prompt.Asks(Kind::Message)[0].style & mb::ButtonMask, mb::YesNo);
        EXPECT_EQ(FileBytes(path), original);
        EXPECT_EQ(FileBytes(path + ".bak"), "an older backup");
    }
    {
        ScriptedPrompt prompt;
        prompt.AnswerMessage(answer::Yes);
        EXPECT_TRUE(ConvertDatabase(path, test::AskedWorkflow));
        EXPECT_EQ(prompt.MessageTexts(), QStringList({MessageText(msg::OverwriteBackup)}));
        EXPECT_EQ(FileBytes(path + ".bak"), original);
        EXPECT_EQ(Rows(path, "SELECT dbversion FROM versiontable"), QStringList({"10"}));
    }
}

// A backup that cannot be written stops the conversion before it changes anything.
TEST_F(ConversionTest, ABackupThatCannotBeWrittenStopsTheConversion) {
    const QString path = test::BuildOldDatabase(folder_, 7, "team.quil");
    const QByteArray original = FileBytes(path);
    // A directory that holds an entry sits at the backup's name, so no file can replace it.
    ASSERT_TRUE(QDir().mkpath(path + ".bak/notes"));
    ScriptedPrompt prompt;
    prompt.AnswerMessage(answer::Yes);
    // Yes to overwriting the backup, then Ok to the error that follows.
    prompt.AnswerMessage(answer::Ok);
    EXPECT_FALSE(ConvertDatabase(path, test::AskedWorkflow));
    EXPECT_EQ(prompt.MessageTexts(),
              QStringList({MessageText(msg::OverwriteBackup),
                           QString("The backup \"%1.bak\" could not be written: Filename refers "
                                   "to a directory. The database was not converted and is "
                                   "unchanged.")
                               .arg(path)}));
    EXPECT_EQ(FileBytes(path), original);
    // The directory and its entry are left in place.
    EXPECT_TRUE(QFileInfo(path + ".bak/notes").isDir());
}

class VersionCheckTest : public ::testing::Test {
protected:
    test::TestFolder folder_;
};

TEST_F(VersionCheckTest, FilesOfOtherProgramsOrNewerVersionsAreRefusedUnchanged) {
    ScriptedPrompt creating;
    const QString newer = test::BuildNewDatabase(folder_, "newer.quil", creating);
    {
        db::Session session;
        ASSERT_EQ(session.Open(newer), hr::Ok);
        // A new database marked version 11, one past the current 10.
        ASSERT_EQ(session.Execute("UPDATE versiontable SET dbversion=11"), hr::Ok);
    }
    struct Case {
        QString path;
        MessageId message;
    };
    // A database of another program, holding only an unrelated table.
    const Case cases[] = {
        {folder_.CreateDatabase("other.quil", "CREATE TABLE accounts (id int, name text)"),
         msg::NotAQuillonDatabase},
        {newer, msg::DatabaseTooNew},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Number(c.message));
        const QByteArray original = FileBytes(c.path);
        ScriptedPrompt prompt;
        prompt.AnswerMessage(answer::Ok);
        DataConnection connection(c.path);
        // Each file is refused after one message, with no change to its bytes and no backup
        // written.
        EXPECT_EQ(CheckDatabaseVersion(connection, test::AskedWorkflow), VersionOutcome::Refused);
        EXPECT_EQ(prompt.MessageTexts(), QStringList({MessageText(c.message)}));
        connection.CloseConnection();
        EXPECT_EQ(FileBytes(c.path), original);
        EXPECT_FALSE(QFile::exists(c.path + ".bak"));
    }
}

TEST_F(VersionCheckTest, AnOldFileIsConvertedOnlyWhenTheUserAgrees) {
    const QString path = test::BuildOldDatabase(folder_, 7, "team.quil");
    const QByteArray original = FileBytes(path);
    {
        ScriptedPrompt prompt;
        prompt.AnswerMessage(answer::No);
        DataConnection connection(path);
        EXPECT_EQ(CheckDatabaseVersion(connection, test::AskedWorkflow), VersionOutcome::Refused);
        EXPECT_EQ(prompt.MessageTexts(), QStringList({MessageText(msg::ConvertOldDatabase)}));
        EXPECT_EQ(prompt.Asks(Kind::Message)[0].style & mb::ButtonMask, mb::YesNo);
        connection.CloseConnection();
        EXPECT_EQ(FileBytes(path), original);
        EXPECT_FALSE(QFile::exists(path + ".bak"));
    }
    {
        ScriptedPrompt prompt;
        prompt.AnswerMessage(answer::Yes);
        DataConnection connection(path);
        EXPECT_EQ(CheckDatabaseVersion(connection, test::AskedWorkflow), VersionOutcome::Converted);
        EXPECT_EQ(prompt.MessageTexts(), QStringList({MessageText(msg::ConvertOldDatabase)}));
        // The check converts the file after the user agrees.
        EXPECT_FALSE(connection.IsConnected()) << "the converted file is to be opened anew";
        EXPECT_EQ(Rows(path, "SELECT dbversion FROM versiontable"), QStringList({"10"}));
        EXPECT_EQ(FileBytes(path + ".bak"), original);
    }
}

TEST_F(VersionCheckTest, ACurrentFilePassesWithoutQuestions) {
    ScriptedPrompt prompt;
    const QString path = test::BuildNewDatabase(folder_, "team.quil", prompt);
    DataConnection connection(path);
    EXPECT_EQ(CheckDatabaseVersion(connection, test::AskedWorkflow), VersionOutcome::Current);
    EXPECT_TRUE(prompt.Asks(Kind::Message).empty());
    int version = 0;
    // Reports the class and writes the stored version into version, which is 10 here.
    EXPECT_EQ(ClassifyDatabaseVersion(connection.GetDataConnection(RetryMode::NoRetry), version),
              VersionClass::Current);
    EXPECT_EQ(version, 10);
}

} // namespace
} // namespace quil
