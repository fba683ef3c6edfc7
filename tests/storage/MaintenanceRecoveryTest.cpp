/*
 * Tests recovery from a maintenance that died holding its lock. RecoverInterruptedMaintenance puts
 * the database back under its own name from the maintenance file and removes the rescue file.
 * Anything the maintenance left unfinished, at the database's name or under a "#name.new-" name,
 * goes to the trash with its journal; if the trash fails, it is kept beside the database. Recovery
 * refuses and moves nothing when the maintenance file is missing or damaged, when the place to
 * keep a file is taken, or while the maintenance still runs. Each test uses a temporary folder
 * with its own home folder, so the trash lies inside it.
 */
#include "storage/MaintenanceRecovery.h"
#include "ChildProcess.h"
#include "ScopedHome.h"
#include "SyncRecorder.h"
#include "storage/DbFiles.h"
#include "storage/MaintenanceFiles.h"
#include "storage/MaintenanceLock.h"
#include "support/SchemaSupport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <csignal>
#include <gtest/gtest.h>

namespace quil {
namespace {

using test::FileBytes;
using test::Rows;

// A sound restored database reads "300|300": 300 rows, all still committed.
const char* kNotes = "SELECT count(*), sum(text LIKE 'committed %') FROM notes";

// Every file of a folder with its content, to show that nothing was touched.
QMap<QString, QByteArray> Snapshot(const QString& folder) {
    // Hidden entries are included so that no file escapes the before-and-after comparison. The map
    // compares names and bytes together.
    QMap<QString, QByteArray> files;
    for (const QString& name :
         QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        files[name] = FileBytes(QDir(folder).filePath(name));
    return files;
}

class MaintenanceRecoveryTest : public ::testing::Test {
protected:
    // Builds a 300-row database in "share", with "home" beside it for the trash. The session is
    // closed before the bytes are kept as original_.
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(folder_.Path("home")));
        ASSERT_TRUE(QDir().mkpath(folder_.Path("share")));
        path_ = folder_.Path("share/team.quil");
        db::Session session;
        ASSERT_EQ(db::CreateDatabaseFile(path_), hr::Ok);
        ASSERT_EQ(session.Open(path_), hr::Ok);
        ASSERT_EQ(session.Execute("CREATE TABLE notes (text varchar(255))"), hr::Ok);
        ASSERT_EQ(session.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
                                  "WHERE i<300) INSERT INTO notes SELECT 'committed ' || "
                                  "hex(randomblob(100)) FROM n"),
                  hr::Ok);
        session.Close();
        original_ = FileBytes(path_);
    }

    // The lock of a maintenance that died: its process took the lock, moved the database to
    // its maintenance name and was killed.
    void LeaveInterruptedMaintenance() {
        // The helper leaves a rescue file plus the untouched database under its maintenance name;
        // the asserts check both.
        test::LeaveInterruptedMaintenance(path_);
        ASSERT_TRUE(QFile::exists(RescueFilePath(path_)));
        ASSERT_EQ(FileBytes(MaintenanceFilePath(path_)), original_);
    }

    // A database file and its hot journal: a writer killed in the middle of a transaction.
    void WriteHalfATransaction(const QString& name) {
        // Creates 200 rows of 500-byte blobs. The child's update, with a two-page cache, writes
        // into the file before it is killed, which leaves a hot journal.
        const QString other = folder_.CreateDatabase(
            name, "CREATE TABLE t (x blob); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                  "SELECT i+1 FROM n WHERE i<200) INSERT INTO t SELECT randomblob(500) FROM n");
        // The path is captured by value because the lambda runs in a child process.
        const int ended = test::RunInChild([other] {
            db::Session session;
            if (session.Open(other) != hr::Ok || session.Execute("PRAGMA cache_size=2") != hr::Ok ||
                session.BeginTransaction() != hr::Ok ||
                session.Execute("UPDATE t SET x=randomblob(500)") != hr::Ok)
                return 1;
            ::raise(SIGKILL);
            return 2;
        });
        ASSERT_EQ(ended, 128 + SIGKILL);
        ASSERT_TRUE(QFile::exists(other + "-journal"));
    }

    QString RescueFirstLine() {
        QString line;
        EXPECT_TRUE(ReadRescueFirstLine(path_, line));
        return line;
    }
    // Besides the files and rows, a second recovery must find nothing to do, so recovery holds no
    // leftover state once it is done.
    void ExpectRestored() {
        EXPECT_EQ(FileBytes(path_), original_);
        EXPECT_FALSE(QFile::exists(RescueFilePath(path_)));
        EXPECT_FALSE(QFile::exists(MaintenanceFilePath(path_)));
        EXPECT_FALSE(QFile::exists(path_ + "-journal"));
        EXPECT_EQ(Rows(path_, kNotes), QStringList({"300|300"}));
        const RecoveryResult again = RecoverInterruptedMaintenance(path_);
        EXPECT_EQ(again.outcome, RecoveryOutcome::NothingToDo);
        EXPECT_TRUE(again.message.contains("there is nothing to restore"));
    }
    // The trash is under the redirected home, which home_ sets from folder_.
    QString TrashFiles() const { return folder_.Path("home/.local/share/Trash/files/"); }

    test::TestFolder folder_;
    // This initialiser relies on folder_ being declared first.
    test::ScopedHome home_{folder_.Path("home")};
    QString path_;
    QByteArray original_;
};

TEST_F(MaintenanceRecoveryTest, TheDatabaseComesBackAndTheUnfinishedFileGoesToTheTrash) {
    LeaveInterruptedMaintenance();
    // The first line is read now because recovery deletes the rescue file.
    const QString lockedBy = RescueFirstLine();
    // The compaction had begun a new file at the database's name, with a journal of its own
    // that would be played back into whatever file takes that name next.
    WriteHalfATransaction("partial.quil");
    const QByteArray partial = FileBytes(folder_.Path("partial.quil"));
    const QByteArray journal = FileBytes(folder_.Path("partial.quil-journal"));
    // The half-written file and its journal take the database's name, as a compaction in progress
    // would leave them.
    ASSERT_TRUE(QFile::rename(folder_.Path("partial.quil"), path_));
    ASSERT_TRUE(QFile::rename(folder_.Path("partial.quil-journal"), path_ + "-journal"));

    const RecoveryResult result = RecoverInterruptedMaintenance(path_);
    EXPECT_EQ(result.outcome, RecoveryOutcome::Restored) << result.message.toStdString();
    // The helper's interrupted lock carries the reason "compacting and repairing database", and
    // the message repeats that line.
    EXPECT_TRUE(result.message.contains(lockedBy)) << "tells who had locked it and when";
    EXPECT_TRUE(lockedBy.contains("compacting and repairing database"));
    // Both files land in the trash under the names they had at the database's name, and the
    // message gives the trashed path.
    EXPECT_EQ(FileBytes(TrashFiles() + "team.quil"), partial);
    EXPECT_EQ(FileBytes(TrashFiles() + "team.quil-journal"), journal);
    EXPECT_TRUE(result.message.contains(TrashFiles() + "team.quil"))
        << result.message.toStdString();
    ExpectRestored();
}

// A compaction killed while it wrote its new file left that file, with its journal, under its
// fresh name beside the database; the recovery sends both to the trash with the rest.
TEST_F(MaintenanceRecoveryTest, TheUnfinishedNewFileBesideTheDatabaseGoesToTheTrash) {
    LeaveInterruptedMaintenance();
    WriteHalfATransaction("partial.quil");
    const QByteArray partial = FileBytes(folder_.Path("partial.quil"));
    const QString unfinished = folder_.Path("share/#team.quil.new-Ab3dE9");
    ASSERT_TRUE(QFile::rename(folder_.Path("partial.quil"), unfinished));
    ASSERT_TRUE(QFile::rename(folder_.Path("partial.quil-journal"), unfinished + "-journal"));
    // Not a leftover of this database: another one's, and a file of the users'.
    folder_.WriteFile("share/#other.quil.new-Ab3dE9", "another database's");
    folder_.WriteFile("share/#team.quil.new-notes.txt", "somebody's notes");

    const RecoveryResult result = RecoverInterruptedMaintenance(path_);
    EXPECT_EQ(result.outcome, RecoveryOutcome::Restored) << result.message.toStdString();
    EXPECT_EQ(FileBytes(TrashFiles() + "#team.quil.new-Ab3dE9"), partial);
    EXPECT_TRUE(QFile::exists(TrashFiles() + "#team.quil.new-Ab3dE9-journal"));
    EXPECT_TRUE(result.message.contains(TrashFiles() + "#team.quil.new-Ab3dE9"))
        << result.message.toStdString();
    // The other database's leftover and the users' notes file stay, and so does the presence lock
    // file of the database's name.
    EXPECT_EQ(test::EntriesOf(folder_.Path("share")),
              "#other.quil.new-Ab3dE9 #team.quil.lock #team.quil.new-notes.txt team.quil");
    ExpectRestored();
}

// The database is under its own name on the disk before the rescue file goes, and the rescue
// file's removal is on the disk before the recovery reports success.
TEST_F(MaintenanceRecoveryTest, TheRestoredNameIsOnTheDiskBeforeTheLockGoes) {
    LeaveInterruptedMaintenance();
    // The recorder lists the share folder at each sync. The database is back under its name, with
    // the rescue file still there, at the first sync; the second sync comes after the rescue file
    // is gone.
    const test::SyncRecorder syncs([this] { return test::EntriesOf(folder_.Path("share")); });
    const RecoveryResult result = RecoverInterruptedMaintenance(path_);
    ASSERT_EQ(result.outcome, RecoveryOutcome::Restored) << result.message.toStdString();
    EXPECT_EQ(syncs.Seen(), QStringList({"folder: #RESCUE-team.quil.txt #team.quil.lock team.quil",
                                         "folder: #team.quil.lock team.quil"}));
    ExpectRestored();
}

TEST_F(MaintenanceRecoveryTest, WithoutATrashTheUnfinishedFileIsKeptBesideTheDatabase) {
    // A plain file where the trash keeps its files: every move into the trash fails.
    ASSERT_TRUE(QDir().mkpath(folder_.Path("home/.local/share/Trash")));
    folder_.WriteFile("home/.local/share/Trash/files", "not a folder");
    const QString aside = folder_.Path("share/#team.quil.unfinished");
    LeaveInterruptedMaintenance();
    // Here the half-written file and its journal sit at the database's own name.
    WriteHalfATransaction("share/team.quil");
    const QByteArray partial = FileBytes(path_);
    const QByteArray journal = FileBytes(path_ + "-journal");

    // Something already where the unfinished file would be kept: refused, nothing moved.
    folder_.WriteFile("share/#team.quil.unfinished", "an earlier unfinished file");
    const auto before = Snapshot(folder_.Path("share"));
    RecoveryResult result = RecoverInterruptedMaintenance(path_);
    EXPECT_EQ(result.outcome, RecoveryOutcome::Refused);
    EXPECT_TRUE(result.message.contains("\"" + aside + "\"")) << result.message.toStdString();
    // The refusal left every file of the folder as it was, byte for byte.
    EXPECT_EQ(Snapshot(folder_.Path("share")), before);

    ASSERT_TRUE(QFile::remove(aside));
    result = RecoverInterruptedMaintenance(path_);
    EXPECT_EQ(result.outcome, RecoveryOutcome::Restored) << result.message.toStdString();
    // The message lists the journal first, then the file, both under "#team.quil.unfinished".
    EXPECT_TRUE(result.message.contains("kept as: \"" + aside + "-journal\", \"" + aside + "\""))
        << result.message.toStdString();
    EXPECT_EQ(FileBytes(aside), partial);
    EXPECT_EQ(FileBytes(aside + "-journal"), journal);
    ExpectRestored();
}

TEST_F(MaintenanceRecoveryTest, ASoundFileInPlaceIsKeptAndOnlyTheLockGoes) {
    struct Case {
        const char* what;
        bool moveBack; // the maintenance died before moving the file, or after replacing it
    };
    // In both cases a sound file is at the database's name or only under the maintenance name.
    // Recovery restores it without using the trash.
    for (const Case& c : {Case{"moved aside, nothing begun at its name", false},
                          Case{"not moved yet or already replaced", true}}) {
        SCOPED_TRACE(c.what);
        LeaveInterruptedMaintenance();
        if (c.moveBack) {
            ASSERT_TRUE(QFile::rename(MaintenanceFilePath(path_), path_));
        }
        const RecoveryResult result = RecoverInterruptedMaintenance(path_);
        EXPECT_EQ(result.outcome, RecoveryOutcome::Restored) << result.message.toStdString();
        // The trash folder was never created, so nothing was sent there.
        EXPECT_FALSE(QFile::exists(TrashFiles())) << "nothing needed the trash";
        ExpectRestored();
    }
}

TEST_F(MaintenanceRecoveryTest, AMissingOrDamagedMaintenanceFileIsRefusedAndNothingMoves) {
    const QString locked = MaintenanceFilePath(path_);
    struct Case {
        const char* what;
        std::function<void()> damage;
        QString namedFile;
    };
    // A failed ASSERT inside this lambda returns from the lambda only, not from the test.
    const auto overwrite = [](const QString& path, qint64 at, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(at));
        file.write(bytes);
    };
    // The damage covers the header, a page at offset 4096 filled with 0xff, truncation to zero,
    // and deletion with or without an empty file left at the name. In every case the refusal names
    // the maintenance file.
    const Case cases[] = {
        {"maintenance file overwritten at its start",
         [&] { overwrite(locked, 0, QByteArray(100, 'x')); }, locked},
        {"maintenance file with a page of garbage",
         [&] { overwrite(locked, 4096, QByteArray(4096, '\xff')); }, locked},
        {"maintenance file empty", [&] { QFile::resize(locked, 0); }, locked},
        {"maintenance file missing, nothing at the name", [&] { QFile::remove(locked); }, locked},
        {"maintenance file missing, an empty file at the name",
         [&] {
             QFile::remove(locked);
             folder_.WriteFile("share/team.quil", "");
         },
         locked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case rebuilds "share" from the original bytes plus a ".1" backup, so the message
        // can point to the newest backup.
        QDir(folder_.Path("share")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder_.Path("share")));
        folder_.WriteFile("share/team.quil", original_);
        folder_.WriteFile("share/team.quil.1", "the newest backup");
        LeaveInterruptedMaintenance();
        c.damage();
        const auto before = Snapshot(folder_.Path("share"));

        const RecoveryResult result = RecoverInterruptedMaintenance(path_);
        EXPECT_EQ(result.outcome, RecoveryOutcome::Refused);
        EXPECT_TRUE(result.message.contains("\"" + c.namedFile + "\""))
            << result.message.toStdString();
        EXPECT_TRUE(result.message.contains("\"" + path_ + ".1\" is the newest"))
            << result.message.toStdString();
        EXPECT_TRUE(result.message.contains(RescueFilePath(path_))) << "says which lock to lift";
        // Refusal moves nothing and does not create the trash.
        EXPECT_EQ(Snapshot(folder_.Path("share")), before);
        EXPECT_FALSE(QFile::exists(TrashFiles()));
    }
}

TEST_F(MaintenanceRecoveryTest, AMaintenanceStillRunningIsLeftAlone) {
    EXPECT_FALSE(FindInterruptedMaintenance(path_)) << "a free database";
    // The child makes the lock with new and never deletes it, so the lock stays held until that
    // process ends without unlocking.
    test::HeldInOtherProcess running([this] {
        return (new MaintenanceLock(path_, "compacting and repairing database", true))->IsHeld();
    });
    ASSERT_TRUE(running.Taken());
    const auto before = Snapshot(folder_.Path("share"));

    // A lock whose maintenance is still running is not reported as interrupted.
    EXPECT_FALSE(FindInterruptedMaintenance(path_));
    const RecoveryResult result = RecoverInterruptedMaintenance(path_);
    EXPECT_EQ(result.outcome, RecoveryOutcome::Refused);
    EXPECT_TRUE(result.message.contains("still locked by a maintenance that is running"))
        << result.message.toStdString();
    EXPECT_TRUE(result.message.contains(RescueFirstLine()));
    EXPECT_EQ(Snapshot(folder_.Path("share")), before);

    // Its process ends without unlocking: now the lock is one a maintenance left behind.
    running.Release();
    const std::optional<InterruptedMaintenance> found = FindInterruptedMaintenance(path_);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->lockedBy, RescueFirstLine());
    // rescueWritten is the rescue file's modification time, and lockedBy is its first line.
    EXPECT_EQ(found->rescueWritten, QFileInfo(RescueFilePath(path_)).lastModified());
    EXPECT_EQ(RecoverInterruptedMaintenance(path_).outcome, RecoveryOutcome::Restored);
    ExpectRestored();
}

} // namespace
} // namespace quil
