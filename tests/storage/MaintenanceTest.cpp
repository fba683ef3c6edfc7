/*
 * Tests CompactAndRepair and CreateNewDatabase end to end. Compaction is checked for numbered
 * backups, giving space back, recording size and date in SystemSettings, and the order in which
 * files reach the disk. It is also checked for keeping mode, group and owner, never writing
 * through a planted link, refusing while another connection is open, and leaving the original in
 * place when writes fail or a table is damaged. Creating over an old database must send the old
 * file, under its maintenance name, and its attachments to a trash inside the test folder. A new
 * database's mode must follow the umask or the old file. ScriptedPrompt answers the prompts and
 * records every message shown.
 */
#include "storage/Maintenance.h"
#include "ChildProcess.h"
#include "FileModes.h"
#include "SyncRecorder.h"
#include "base/Check.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "storage/AutomationDate.h"
#include "storage/DataConnection.h"
#include "storage/MaintenanceFiles.h"
#include "support/SchemaSupport.h"
#include "support/ScriptedPrompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace quil {
namespace {

using test::FileBytes;
using test::Rows;
using test::ScriptedPrompt;

// The whole defect list in id order, compared with the list kept in SetUp.
const char* kDefects = "SELECT * FROM defectlist ORDER BY defect_id";

// Includes hidden entries and folders, sorted by name, so the list compares as a fixed sequence.
QStringList FolderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

class CompactionTest : public ::testing::Test {
protected:
    // SetUp builds a database with 100 defects left and reclaimable space, and sets BackupsToKeep
    // to 2.
    void SetUp() override {
        path_ = test::BuildNewDatabase(folder_, "team.quil", prompt_);
        db::Session session;
        ASSERT_EQ(session.Open(path_), hr::Ok);
        test::AddReclaimableDefects(session);
        ASSERT_EQ(session.Execute("INSERT INTO SystemSettings (BackupsToKeep, "
                                  "SizeAfterLastCompress, DateOfLastCompress, CompressEveryNDays, "
                                  "CompressGrowthFactor) VALUES (2, 1, 1, 7, 2)"),
                  hr::Ok);
        defects_ = Rows(session, kDefects);
        ASSERT_EQ(defects_.size(), 100);
    }
    // Each statement runs in its own session, which closes at scope end, so no connection stays
    // open for the compaction.
    void Execute(const char* sql) {
        db::Session session;
        ASSERT_EQ(session.Open(path_), hr::Ok);
        ASSERT_EQ(session.Execute(sql), hr::Ok) << sql;
    }
    // Nothing of the maintenance is left behind.
    void ExpectNoLockLeft() {
        EXPECT_FALSE(QFile::exists(RescueFilePath(path_)));
        EXPECT_FALSE(QFile::exists(MaintenanceFilePath(path_)));
        QString message;
        EXPECT_FALSE(IsLockedForMaintenance(path_, message));
    }

    test::TestFolder folder_;
    ScriptedPrompt prompt_;
    QString path_;
    QStringList defects_;
};

TEST_F(CompactionTest, CompactsBehindBackupsAndRecordsSizeAndDate) {
    folder_.WriteFile("team.quil.1", "previous backup");
    const QByteArray original = FileBytes(path_);
    DataConnection connection(path_);
    // This connection is open; the compaction leaves it closed, as the IsConnected check below
    // shows.
    connection.GetDataConnection(RetryMode::NoRetry); // our own connection is closed for it

    // The recorded date must fall between these two readings, in AutomationNow's units.
    const double before = AutomationNow();
    EXPECT_TRUE(CompactAndRepair(connection));
    const double after = AutomationNow();

    EXPECT_TRUE(prompt_.Asks(ScriptedPrompt::Kind::Message).empty());
    EXPECT_FALSE(connection.IsConnected());
    // The original becomes .1, the earlier .1 moves to .2, and there is no .3 because
    // BackupsToKeep is 2.
    EXPECT_EQ(FileBytes(path_ + ".1"), original);
    EXPECT_EQ(FileBytes(path_ + ".2"), "previous backup");
    EXPECT_FALSE(QFile::exists(path_ + ".3"));
    ExpectNoLockLeft();

    const qint64 size = QFileInfo(path_).size();
    EXPECT_LT(size, original.size() / 2) << "the deleted defects' space was given back";
    EXPECT_EQ(Rows(path_, kDefects), defects_);
    EXPECT_EQ(Rows(path_, "PRAGMA integrity_check"), QStringList({"ok"}));
    const QStringList stored =
        Rows(path_, "SELECT SizeAfterLastCompress, DateOfLastCompress FROM SystemSettings");
    ASSERT_EQ(stored.size(), 1);
    // Each row reads "size|date"; section() splits it at '|'.
    EXPECT_EQ(stored[0].section('|', 0, 0).toLongLong(), size);
    const double date = stored[0].section('|', 1, 1).toDouble();
    EXPECT_GE(date, before);
    EXPECT_LE(date, after);
}

// A power cut at any moment leaves every name pointing at a whole file: the backup and the
// moved database are on the disk before the compacted file replaces the original, and the
// compacted file's name is before the old file goes. Each new file is written and synced under
// a fresh name of its own and takes its name only when whole.
TEST_F(CompactionTest, EachStepIsOnTheDiskBeforeTheNextReplacesAFile) {
    const test::SyncRecorder syncs([this] { return test::EntriesOf(folder_.Path(".")); });
    DataConnection connection(path_);
    ASSERT_TRUE(CompactAndRepair(connection));

    // Order: the folder after the move aside; the backup under its fresh name; the folder once it
    // is team.quil.1; the compacted file under its fresh name; the folder once it is team.quil;
    // the folder after both lock files are gone.
    EXPECT_EQ(syncs.Seen(),
              QStringList({"folder: #RESCUE-team.quil.txt #team.quil.lock #team.quil.mt",
                           "file #team.quil.1.new-XXXXXX: #RESCUE-team.quil.txt "
                           "#team.quil.1.new-XXXXXX #team.quil.lock #team.quil.mt",
                           "folder: #RESCUE-team.quil.txt #team.quil.lock #team.quil.mt "
                           "team.quil.1",
                           "file #team.quil.new-XXXXXX: #RESCUE-team.quil.txt #team.quil.lock "
                           "#team.quil.mt #team.quil.new-XXXXXX team.quil.1",
                           "folder: #RESCUE-team.quil.txt #team.quil.lock #team.quil.mt "
                           "team.quil team.quil.1",
                           "folder: #team.quil.lock team.quil team.quil.1"}));
}

// Whichever member compacts, with whatever umask, the compacted file and its backup allow what
// the old file allowed and to whom, so that nobody loses access to the team's database.
TEST_F(CompactionTest, TheCompactedFileAndItsBackupKeepTheModeGroupAndOwner) {
    const std::optional<gid_t> group = test::AnotherGroup();
    // Changing the owner needs root; otherwise only mode and group are set.
    const std::optional<uid_t> owner =
        test::IsRoot() ? std::optional<uid_t>(test::kAnotherOwner) : std::nullopt;
    for (const mode_t mode : {0666, 0660, 0640, 0600}) {
        SCOPED_TRACE(QString::number(mode, 8).toStdString());
        test::SetAttributes(path_, mode, group, owner);
        const test::Attributes before = test::AttributesOf(path_);
        // Umask 077 would give a plainly created file 0600, so matching modes such as 0666 shows
        // the attributes were copied.
        const test::ScopedUmask umask(077);
        DataConnection connection(path_);
        ASSERT_TRUE(CompactAndRepair(connection));
        EXPECT_EQ(test::AttributesOf(path_), before);
        EXPECT_EQ(test::AttributesOf(path_ + ".1"), before);
        EXPECT_EQ(Rows(path_, kDefects), defects_);
    }
}

// A link put where the database was while it lies under its maintenance name is never written
// through: the compacted file is made under a fresh name and takes the database's name by a
// rename, which replaces the link itself.
TEST_F(CompactionTest, ALinkPutAtTheDatabasesNameMeanwhileIsNeverFollowed) {
    ASSERT_TRUE(QDir().mkpath(folder_.Path("elsewhere")));
    const QString target = folder_.Path("elsewhere/team.quil");
    bool planted = false;
    // At the first sync after the database moved aside, the observer plants a link at its name
    // that points into "elsewhere".
    SetSyncObserver([&](SyncTarget, const QString&) {
        if (!planted && QFile::exists(MaintenanceFilePath(path_)))
            planted = QFile::link(target, path_);
    });
    DataConnection connection(path_);
    const bool compacted = CompactAndRepair(connection);
    // Clearing the observer keeps it from acting on later syncs.
    SetSyncObserver({});
    ASSERT_TRUE(planted);
    EXPECT_TRUE(compacted);
    // The missing target proves nothing wrote through the link, and the non-link path proves the
    // rename replaced it.
    EXPECT_FALSE(QFileInfo::exists(target)) << "the compaction wrote through the link";
    EXPECT_FALSE(QFileInfo(path_).isSymLink());
    EXPECT_EQ(Rows(path_, kDefects), defects_);
}

TEST_F(CompactionTest, AnotherWorkstationsConnectionKeepsCompactionOut) {
    const QByteArray original = FileBytes(path_);
    DataConnection other(path_);
    // The other connection stays open throughout. The prompt answers Ok to the one DatabaseLocked
    // message that carries the DatabaseInUse text.
    other.GetDataConnection(RetryMode::NoRetry);

    DataConnection connection(path_);
    prompt_.AnswerMessage(answer::Ok);
    EXPECT_FALSE(CompactAndRepair(connection));
    EXPECT_EQ(prompt_.MessageTexts(),
              QStringList({FormatMessage(msg::DatabaseLocked, MessageText(msg::DatabaseInUse))}));
    EXPECT_EQ(FileBytes(path_), original);
    EXPECT_FALSE(QFile::exists(path_ + ".1"));
    ExpectNoLockLeft();
}

TEST_F(CompactionTest, ACompactionThatCannotWriteLeavesTheOriginalInPlace) {
    folder_.WriteFile("team.quil.1", "previous backup");
    const QByteArray original = FileBytes(path_);
    // The original is over twice this 64 KiB file-size limit, so a copy of it cannot fit.
    constexpr rlim_t kLimit = 64 * 1024;
    ASSERT_GT(original.size(), qint64(2 * kLimit));
    struct Case {
        int backupsToKeep;
        int outcome; // 1: returned false, 2: the compaction threw
        QStringList files;
    };
    // With BackupsToKeep 0 the compaction throws (outcome 2) and the old .1 stays. With 2, .1 has
    // moved to .2 before the backup copy fails, and the call returns false (outcome 1).
    const Case cases[] = {
        // No backup wanted: the compaction itself runs into the limit.
        {0, 2, {"#team.quil.lock", "team.quil", "team.quil.1"}},
        // The backup copy runs into the limit after the older backups moved up.
        {2, 1, {"#team.quil.lock", "team.quil", "team.quil.2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.backupsToKeep);
        Execute(c.backupsToKeep == 0 ? "UPDATE SystemSettings SET BackupsToKeep=0"
                                     : "UPDATE SystemSettings SET BackupsToKeep=2");
        const QByteArray before = FileBytes(path_);
        const int outcome = test::RunInChild([this] {
            // Ignoring SIGXFSZ makes a write past the limit return an error instead of ending the
            // child.
            const struct rlimit limit = {kLimit, kLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, SIG_IGN); // writes beyond the limit fail instead
            DataConnection connection(path_);
            try {
                return CompactAndRepair(connection) ? 0 : 1;
            } catch (const CHResult&) {
                return 2;
            }
        });
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(FileBytes(path_), before);
        EXPECT_EQ(Rows(path_, kDefects), defects_);
        EXPECT_EQ(FolderEntries(folder_.Path(".")), c.files);
        ExpectNoLockLeft();
    }
    // The rotation from the second case is not undone.
    EXPECT_EQ(FileBytes(path_ + ".2"), "previous backup") << "rotated backups stay rotated";
}

TEST_F(CompactionTest, ADamagedTableFailsTheCompactionAfterTheBackup) {
    Execute("UPDATE SystemSettings SET BackupsToKeep=1");
    Execute("CREATE TABLE scratch (x blob)");
    Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<40) "
            "INSERT INTO scratch SELECT randomblob(3000) FROM n");
    // The pages start at 1, so the root page of scratch starts at (rootPage - 1) * pageSize. For
    // example, root page 5 with 4096-byte pages starts at offset 16384.
    const QStringList layout = Rows(path_, "SELECT (SELECT rootpage FROM sqlite_master WHERE "
                                           "name='scratch'), page_size FROM pragma_page_size");
    ASSERT_EQ(layout.size(), 1);
    const qint64 rootPage = layout[0].section('|', 0, 0).toLongLong();
    const qint64 pageSize = layout[0].section('|', 1, 1).toLongLong();
    {
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek((rootPage - 1) * pageSize));
        file.write(QByteArray(int(pageSize), '\xff'));
    }
    const QByteArray damaged = FileBytes(path_);
    ASSERT_EQ(Rows(path_, kDefects), defects_) << "the damage is confined to the extra table";

    DataConnection connection(path_);
    // The damaged table makes the compaction throw. The database and its .1 backup both hold the
    // damaged bytes, so the backup was taken before the failure and the original was left in
    // place.
    EXPECT_THROW(CompactAndRepair(connection), CHResult);
    EXPECT_EQ(FileBytes(path_), damaged);
    EXPECT_EQ(FileBytes(path_ + ".1"), damaged);
    EXPECT_EQ(Rows(path_, kDefects), defects_);
    ExpectNoLockLeft();
}

// Creating a database over an old one sends the old file and its attachments to the trash of
// a home folder inside the test's own folder.
class NewDatabaseFileTest : public ::testing::Test {
protected:
    // HOME and XDG_DATA_HOME point into the test folder, so the trash is found there; both are
    // saved for TearDown. The old database is version 7 and has one attachment.
    void SetUp() override {
        savedHome_ = qgetenv("HOME");
        hadDataHome_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        savedDataHome_ = qgetenv("XDG_DATA_HOME");
        ASSERT_TRUE(QDir().mkpath(folder_.Path("home/.local/share")));
        qputenv("HOME", folder_.Path("home").toUtf8());
        qputenv("XDG_DATA_HOME", folder_.Path("home/.local/share").toUtf8());
        QDir().mkpath(folder_.Path("share"));
        path_ = test::BuildOldDatabase(folder_, 7, "share/team.quil");
        original_ = FileBytes(path_);
        QDir().mkpath(folder_.Path("share/team.attach/3"));
        folder_.WriteFile("share/team.attach/3/screenshot.png", "picture");
    }
    // XDG_DATA_HOME is unset again if it was not set before.
    void TearDown() override {
        qputenv("HOME", savedHome_);
        if (hadDataHome_)
            qputenv("XDG_DATA_HOME", savedDataHome_);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    QString Trash(const QString& name) const {
        return folder_.Path("home/.local/share/Trash/") + name;
    }

    test::TestFolder folder_;
    ScriptedPrompt prompt_;
    QString path_;
    QByteArray original_;
    QByteArray savedHome_;
    QByteArray savedDataHome_;
    bool hadDataHome_ = false;
};

TEST_F(NewDatabaseFileTest, TheOldFileAndItsAttachmentsGoToTheTrash) {
    DataConnection connection(path_);
    connection.GetDataConnection(RetryMode::NoRetry);
    prompt_.AnswerWorkflow(0);
    // AnswerWorkflow(0) makes the scripted prompt pick the first workflow when AskedWorkflow asks.
    EXPECT_TRUE(CreateNewDatabase(connection, test::AskedWorkflow));
    EXPECT_TRUE(prompt_.Asks(ScriptedPrompt::Kind::Message).empty());

    // The old file is trashed under its maintenance name, and its trashinfo records that path. The
    // attachments folder goes to the trash whole.
    EXPECT_EQ(FileBytes(Trash("files/#team.quil.mt")), original_);
    EXPECT_EQ(FileBytes(Trash("files/team.attach/3/screenshot.png")), "picture");
    EXPECT_TRUE(FileBytes(Trash("info/#team.quil.mt.trashinfo"))
                    .contains("Path=" + QFile::encodeName(MaintenanceFilePath(path_))));
    EXPECT_TRUE(QFile::exists(Trash("info/team.attach.trashinfo")));

    EXPECT_EQ(FolderEntries(folder_.Path("share")), QStringList({"#team.quil.lock", "team.quil"}));
    // The new database is version 10 and empty. Workflow 0 gives 35 status transitions; the next
    // test's workflow 1 gives 30.
    EXPECT_EQ(Rows(path_, "SELECT dbversion FROM versiontable"), QStringList({"10"}));
    EXPECT_EQ(Rows(path_, "SELECT count(*) FROM defectlist"), QStringList({"0"}));
    EXPECT_EQ(Rows(path_, "SELECT count(*) FROM statustransitions"), QStringList({"35"}));
}

TEST_F(NewDatabaseFileTest, WhereNoFileWasTheNewOneIsSimplyCreated) {
    DataConnection connection(folder_.Path("share/fresh.quil"));
    prompt_.AnswerWorkflow(1);
    EXPECT_TRUE(CreateNewDatabase(connection, test::AskedWorkflow));
    EXPECT_EQ(Rows(connection.DatabaseFileName(), "SELECT dbversion FROM versiontable"),
              QStringList({"10"}));
    EXPECT_EQ(Rows(connection.DatabaseFileName(), "SELECT count(*) FROM statustransitions"),
              QStringList({"30"}));
    // No trash folder appears when nothing was replaced.
    EXPECT_FALSE(QFile::exists(Trash("files")));
    EXPECT_FALSE(QFile::exists(RescueFilePath(connection.DatabaseFileName())));
}

// A new database allows what its creator's umask allows, as every file a member makes (the
// engine alone would never let the group write it); one made over an old database allows what
// the old one allowed, and to whom.
TEST_F(NewDatabaseFileTest, ANewDatabaseAllowsWhatTheUmaskOrTheOldDatabaseAllowed) {
    const std::optional<gid_t> group = test::AnotherGroup();
    struct Case {
        mode_t umask;
        int oldMode; // -1: no old database
        int expected;
    };
    // Without an old file the mode is 0666 less the umask: 002 gives 0664, 022 gives 0644, 077
    // gives 0600. With an old file, its mode is kept under any umask.
    const Case cases[] = {
        {002, -1, 0664}, {022, -1, 0644}, {077, -1, 0600}, {077, 0660, 0660}, {022, 0666, 0666},
    };
    int number = 0;
    for (const Case& c : cases) {
        const QString name = QString("share/team%1.quil").arg(++number);
        const QString path = folder_.Path(name);
        SCOPED_TRACE(name.toStdString());
        // Without an old file, the expected group and owner are the share folder's; only the mode
        // is set from the case.
        test::Attributes expected = test::AttributesOf(folder_.Path("share"));
        if (c.oldMode >= 0) {
            test::BuildOldDatabase(folder_, 7, name);
            test::SetAttributes(path, mode_t(c.oldMode), group);
            expected = test::AttributesOf(path);
        }
        expected.mode = c.expected;
        const test::ScopedUmask umask(c.umask);
        DataConnection connection(path);
        prompt_.AnswerWorkflow(0);
        ASSERT_TRUE(CreateNewDatabase(connection, test::AskedWorkflow));
        EXPECT_EQ(test::AttributesOf(path), expected);
    }
}

TEST_F(NewDatabaseFileTest, WhenTheTrashRefusesTheOldFileNothingIsLost) {
    // A plain file where the trash keeps its files: every move into the trash fails.
    ASSERT_TRUE(QDir().mkpath(Trash("")));
    folder_.WriteFile("home/.local/share/Trash/files", "not a folder");

    // The helper checks the refusal. Afterwards the old file, its attachment and its 3 defects
    // remain, and no lock file is left.
    test::ExpectCreationRefusedOverOldDatabase(path_);
    EXPECT_EQ(FileBytes(path_), original_);
    EXPECT_EQ(FileBytes(folder_.Path("share/team.attach/3/screenshot.png")), "picture");
    EXPECT_FALSE(QFile::exists(RescueFilePath(path_)));
    EXPECT_FALSE(QFile::exists(MaintenanceFilePath(path_)));
    EXPECT_EQ(Rows(path_, "SELECT count(*) FROM defectlist"), QStringList({"3"}));
}

} // namespace
} // namespace quil
