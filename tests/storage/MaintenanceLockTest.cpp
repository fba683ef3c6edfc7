/*
 * Tests the maintenance lock. It covers the rescue file and maintenance file named beside a
 * database, how the rescue file's first line becomes the lock message, and how MaintenanceLock
 * moves the database aside to its maintenance name behind a rescue file and restores it on Unlock
 * or destruction. Other tests check that the lock is refused while another lock, a session in this
 * or another process, or a crashed maintenance holds the database. They also check that a hot
 * journal is rolled back before the move, and how numbered backups rotate. Each fixture works in a
 * throwaway folder and compares file bytes with a copy taken in SetUp.
 */
#include "storage/MaintenanceLock.h"
#include "ChildProcess.h"
#include "FileModes.h"
#include "SyncRecorder.h"
#include "base/Check.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/SystemInfo.h"
#include "storage/DbSession.h"
#include "storage/Maintenance.h"
#include "storage/MaintenanceFiles.h"
#include "storage/PresenceLock.h"
#include "support/SchemaSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quil {
namespace {

using test::FileBytes;

// Both names sit in the database's own folder: "#RESCUE-" + file name + ".txt" and "#" + file name
// + ".mt". A bare file name gives bare names.
TEST(MaintenanceFilesTest, NamesBesideTheDatabase) {
    EXPECT_EQ(RescueFilePath("/share/team/team.quil"), "/share/team/#RESCUE-team.quil.txt");
    EXPECT_EQ(MaintenanceFilePath("/share/team/team.quil"), "/share/team/#team.quil.mt");
    EXPECT_EQ(RescueFilePath("team.quil"), "#RESCUE-team.quil.txt");
    EXPECT_EQ(MaintenanceFilePath("team.quil"), "#team.quil.mt");

    struct Case {
        const char* database;
        const char* attachments;
    };
    // A ".quil" suffix in any letter case is replaced by ".attach", and any other suffix gets
    // ".attach" appended. Only the last ".quil" counts, so "x.quil.quil" gives "x.quil.attach".
    const Case cases[] = {
        {"/share/team.quil", "/share/team.attach"},
        {"/share/team.QUIL", "/share/team.attach"},
        {"/share/team.quilx", "/share/team.quilx.attach"},
        {"/share/old.mdb", "/share/old.mdb.attach"},
        {"/share/x.quil.quil", "/share/x.quil.attach"},
    };
    // Streaming c.database labels a failing case with its input path.
    for (const Case& c : cases)
        EXPECT_EQ(AttachmentRootPath(c.database), c.attachments) << c.database;
}

TEST(MaintenanceFilesTest, LongFoldersAreShortenedForMessages) {
    // The last separator at position 29 still fits; at 30 the folder keeps its first 13
    // characters and the 13 before the separator.
    const QString at29 = "/abcdefghijklmnopqrstuvwxyz01/#RESCUE-t.txt";
    ASSERT_EQ(at29.lastIndexOf('/'), 29);
    EXPECT_EQ(ShortenPathForMessage(at29), at29);

    const QString at30 = "/abcdefghijklmnopqrstuvwxyz012/#RESCUE-t.txt";
    ASSERT_EQ(at30.lastIndexOf('/'), 30);
    EXPECT_EQ(ShortenPathForMessage(at30), "/abcdefghijkl...qrstuvwxyz012/#RESCUE-t.txt");

    const QString deep = "/home/somebody/projects/team/databases/current/#RESCUE-team.quil.txt";
    // Worked example: the folder "/home/somebody/projects/team/databases/current" keeps
    // "/home/somebod" (13 characters) and "bases/current" (13 characters) around "...". The file
    // name is kept whole.
    EXPECT_EQ(ShortenPathForMessage(deep), "/home/somebod...bases/current/#RESCUE-team.quil.txt");
    // With no separator there is no folder to shorten.
    EXPECT_EQ(ShortenPathForMessage("#RESCUE-team.quil.txt"), "#RESCUE-team.quil.txt");
}

class RescueFileTest : public ::testing::Test {
protected:
    // Writes the given content as the rescue file and returns the message built from it. The
    // "stale" seed shows that IsLockedForMaintenance replaced the message rather than leaving it.
    QString Message(const QByteArray& content) {
        folder_.WriteFile("#RESCUE-team.quil.txt", content);
        QString message = "stale";
        EXPECT_TRUE(IsLockedForMaintenance(path_, message));
        return message;
    }

    test::TestFolder folder_;
    // This initialiser uses folder_, so folder_ must stay declared above path_ for member
    // initialisation order.
    QString path_ = folder_.Path("team.quil");
};

TEST_F(RescueFileTest, WithoutRescueFileTheDatabaseIsFree) {
    // The "stale" seed shows that the free case clears the message instead of leaving old text.
    QString message = "stale";
    EXPECT_FALSE(IsLockedForMaintenance(path_, message));
    EXPECT_TRUE(message.isEmpty());
}

TEST_F(RescueFileTest, TheFirstLineTellsWhoLockedOrUnknown) {
    const QString where = ShortenPathForMessage(RescueFilePath(path_));
    struct Case {
        QByteArray content;
        QString firstLine;
    };
    // The first line ends at CR LF or at LF. An empty first line, or an empty file, is reported as
    // "unknown".
    const Case cases[] = {
        {"Locked by anna.\r\n\r\n1. Rename the file", "Locked by anna."},
        {"Locked by tom.", "Locked by tom."},
        {"\r\nsecond line", "unknown"},
        {"\nsecond line", "unknown"},
        {"", "unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        EXPECT_EQ(Message(c.content), FormatMessage(msg::LockedSeeRescueFile, c.firstLine, where));
    }
}

class MaintenanceLockTest : public ::testing::Test {
protected:
    // A one-row database is built, and its bytes are kept so tests can prove the lock left it
    // byte-identical.
    void SetUp() override {
        path_ =
            folder_.CreateDatabase("team.quil", "CREATE TABLE t (x int); INSERT INTO t VALUES (7)");
        original_ = FileBytes(path_);
    }
    // The database is free and as it was.
    void ExpectFreeAndUnchanged() {
        EXPECT_EQ(FileBytes(path_), original_);
        EXPECT_FALSE(QFile::exists(RescueFilePath(path_)));
        EXPECT_FALSE(QFile::exists(MaintenanceFilePath(path_)));
    }
    // trimmed() drops the line break, including a CR from CR LF, so the line compares with the
    // message text.
    QByteArray FirstRescueLine() {
        QFile rescue(RescueFilePath(path_));
        EXPECT_TRUE(rescue.open(QIODevice::ReadOnly));
        return rescue.readLine().trimmed();
    }

    test::TestFolder folder_;
    QString path_;
    QByteArray original_;
};

TEST_F(MaintenanceLockTest, LockMovesTheFileAsideBehindInstructionsAndUnlockRestoresIt) {
    MaintenanceLock lock;
    // The true argument means the database must exist;
    // AMissingDatabaseIsAFailureOnlyWhenItMustExist shows the false case.
    ASSERT_TRUE(lock.Lock(path_, "testing the lock", true));
    EXPECT_TRUE(lock.IsHeld());
    EXPECT_TRUE(lock.LockMessage().isEmpty());
    // While locked, nothing is at the database's name; the file lives only under the maintenance
    // name, with its bytes unchanged.
    EXPECT_FALSE(QFile::exists(path_));
    EXPECT_EQ(FileBytes(MaintenanceFilePath(path_)), original_);

    const QString rescue = QString::fromUtf8(FileBytes(RescueFilePath(path_)));
    // The expected header cuts the computer name to 15 characters and ends with a blank line in CR
    // LF form.
    const QString header = QString("by %1 at %2. The reason is: \"testing the lock\".\r\n\r\n")
                               .arg(CurrentUserName(), ComputerName().left(15));
    EXPECT_TRUE(rescue.startsWith("The database has been locked at ")) << rescue.toStdString();
    EXPECT_TRUE(rescue.contains(header)) << rescue.toStdString();
    EXPECT_TRUE(rescue.contains(
        QString("1. Rename the file \"%1\" into \"%2\".").arg(MaintenanceFilePath(path_), path_)));
    EXPECT_TRUE(rescue.contains(QString("use a database backup \"%1.v\"").arg(path_)));

    QString message;
    EXPECT_TRUE(IsLockedForMaintenance(path_, message));
    // The lock message begins with the rescue file's first line.
    EXPECT_TRUE(message.startsWith(QString::fromUtf8(FirstRescueLine())));

    EXPECT_TRUE(lock.Unlock());
    EXPECT_FALSE(lock.IsHeld());
    ExpectFreeAndUnchanged();
}

// A maintenance that opens the file under its maintenance name (a copy to a server does) leaves
// no lock file of that name behind.
TEST_F(MaintenanceLockTest, UnlockRemovesTheLockFileOfTheMaintenanceName) {
    MaintenanceLock lock;
    ASSERT_TRUE(lock.Lock(path_, "copying the database", true));
    {
        // Opening the file under its maintenance name creates a presence lock file for that name.
        // The block closes the session before Unlock runs.
        db::Session session;
        ASSERT_EQ(session.Open(MaintenanceFilePath(path_)), hr::Ok);
        ASSERT_TRUE(QFile::exists(PresenceLock::LockFilePath(MaintenanceFilePath(path_))));
    }
    EXPECT_TRUE(lock.Unlock());
    // Only the database and the presence lock file of its own name remain; the one made for the
    // maintenance name is gone.
    EXPECT_EQ(test::EntriesOf(folder_.Path(".")), "#team.quil.lock team.quil");
    ExpectFreeAndUnchanged();
}

// Every member who may read the database may read who locked it, whatever the umask of the
// member who did.
TEST_F(MaintenanceLockTest, TheRescueFileMayBeReadByWhoeverMayReadTheDatabase) {
    // AnotherGroup may be empty; then only the mode is checked.
    const std::optional<gid_t> group = test::AnotherGroup();
    for (const mode_t mode : {0666, 0664, 0640, 0600}) {
        SCOPED_TRACE(QString::number(mode, 8).toStdString());
        test::SetAttributes(path_, mode, group);
        // Under umask 077 a plainly created file would get 0600. Matching each database mode, such
        // as 0664, shows the rescue file's mode follows the database and not the umask.
        const test::ScopedUmask umask(077);
        MaintenanceLock lock;
        ASSERT_TRUE(lock.Lock(path_, "compacting", true));
        const test::Attributes rescue = test::AttributesOf(RescueFilePath(path_));
        EXPECT_EQ(rescue.mode, int(mode)) << QString::number(rescue.mode, 8).toStdString();
        if (group) {
            EXPECT_EQ(rescue.group, *group);
        }
        // Unlocking each round leaves the database free for the next mode.
        EXPECT_TRUE(lock.Unlock());
    }
}

TEST_F(MaintenanceLockTest, DestroyingAHeldLockUnlocks) {
    {
        // The constructor form locks at once, and leaving the block unlocks.
        MaintenanceLock lock(path_, "scoped", true);
        ASSERT_TRUE(lock.IsHeld());
        // Locking an already held lock is a precondition violation and throws; it does not return
        // false.
        EXPECT_THROW(lock.Lock(path_, "again", true), check::precondition_violated);
        EXPECT_TRUE(lock.IsHeld()) << "the refused second call leaves the lock as it was";
    }
    ExpectFreeAndUnchanged();
}

TEST_F(MaintenanceLockTest, ASecondLockIsRefusedWithTheFirstLocksLine) {
    MaintenanceLock first(path_, "first", true);
    ASSERT_TRUE(first.IsHeld());
    const QByteArray rescue = FileBytes(RescueFilePath(path_));

    MaintenanceLock second;
    // The refused lock reports the first lock's rescue line through the same message format
    // IsLockedForMaintenance uses.
    EXPECT_FALSE(second.Lock(path_, "second", true));
    EXPECT_FALSE(second.IsHeld());
    EXPECT_EQ(second.LockMessage(),
              FormatMessage(msg::LockedSeeRescueFile, QString::fromUtf8(FirstRescueLine()),
                            ShortenPathForMessage(RescueFilePath(path_))));
    // The refused attempt touched nothing of the first lock.
    EXPECT_EQ(FileBytes(RescueFilePath(path_)), rescue);
    EXPECT_EQ(FileBytes(MaintenanceFilePath(path_)), original_);
    EXPECT_FALSE(QFile::exists(path_));
}

TEST_F(MaintenanceLockTest, AnOpenSessionInThisProcessKeepsMaintenanceOut) {
    {
        db::Session session;
        ASSERT_EQ(session.Open(path_), hr::Ok);
        MaintenanceLock lock;
        // A session open in this process makes Lock fail with DatabaseInUse, before any file is
        // moved or written.
        EXPECT_FALSE(lock.Lock(path_, "compacting", true));
        EXPECT_EQ(lock.LockMessage(), MessageText(msg::DatabaseInUse));
        EXPECT_FALSE(lock.IsHeld());
        ExpectFreeAndUnchanged();
    }
    MaintenanceLock lock;
    // The session closed at the end of the block, so the lock is taken; the destructor releases
    // it.
    EXPECT_TRUE(lock.Lock(path_, "compacting", true)) << "free again once the session closed";
}

TEST_F(MaintenanceLockTest, AnOpenSessionOfAnotherProcessKeepsMaintenanceOut) {
    // The other process keeps its session open until Release.
    test::SessionInOtherProcess other(path_);
    ASSERT_TRUE(other.Opened());
    {
        MaintenanceLock lock;
        EXPECT_FALSE(lock.Lock(path_, "compacting", true));
        EXPECT_EQ(lock.LockMessage(), MessageText(msg::DatabaseInUse));
        ExpectFreeAndUnchanged();
    }
    other.Release();
    MaintenanceLock lock;
    EXPECT_TRUE(lock.Lock(path_, "compacting", true));
}

TEST_F(MaintenanceLockTest, AMissingDatabaseIsAFailureOnlyWhenItMustExist) {
    const QString missing = folder_.Path("new.quil");
    {
        MaintenanceLock lock;
        // With mustExist true, a missing database throws assertion_failed, and the rescue file
        // written for the attempt is removed again.
        try {
            lock.Lock(missing, "compacting", true);
            ADD_FAILURE() << "locked a missing database";
        } catch (const check::assertion_failed& e) {
            EXPECT_STREQ(e.what(), "database lock failed");
        }
        EXPECT_FALSE(lock.IsHeld());
        EXPECT_FALSE(QFile::exists(RescueFilePath(missing))) << "the failed lock was undone";
    }
    MaintenanceLock lock;
    // With mustExist false, the rescue file is still written although there is nothing to move.
    // Unlock then returns false but removes the rescue file.
    ASSERT_TRUE(lock.Lock(missing, "creating new database file", false));
    EXPECT_TRUE(QFile::exists(RescueFilePath(missing)));
    EXPECT_FALSE(lock.Unlock()) << "there was nothing to move back";
    EXPECT_FALSE(QFile::exists(RescueFilePath(missing)));
}

TEST_F(MaintenanceLockTest, ACrashedLockStaysUntilTheRescueStepsAreFollowed) {
    // The child takes the lock and kills itself with SIGKILL, so no destructor runs and both the
    // rescue file and the maintenance file stay. It returns 1 only if the lock failed, which would
    // fail the assertion below.
    const int ended = test::RunInChild([this] {
        MaintenanceLock lock(path_, "crashing", true);
        if (lock.IsHeld())
            ::raise(SIGKILL);
        return 1;
    });
    // A child ended by a signal is reported as 128 plus the signal number.
    ASSERT_EQ(ended, 128 + SIGKILL);

    QString message;
    EXPECT_TRUE(IsLockedForMaintenance(path_, message));
    const QString firstLine = QString::fromUtf8(FirstRescueLine());
    EXPECT_TRUE(firstLine.endsWith("The reason is: \"crashing\".")) << firstLine.toStdString();
    EXPECT_EQ(message, FormatMessage(msg::LockedSeeRescueFile, firstLine,
                                     ShortenPathForMessage(RescueFilePath(path_))));
    MaintenanceLock blocked;
    EXPECT_FALSE(blocked.Lock(path_, "compacting", true));
    EXPECT_EQ(blocked.LockMessage(), message);

    // Steps 1 and 2 of the rescue file.
    ASSERT_TRUE(QFile::rename(MaintenanceFilePath(path_), path_));
    ASSERT_TRUE(QFile::remove(RescueFilePath(path_)));
    // After steps 1 and 2 the database is free, byte-identical, and its row still reads 7.
    EXPECT_FALSE(IsLockedForMaintenance(path_, message));
    ExpectFreeAndUnchanged();
    db::Session session;
    ASSERT_EQ(session.Open(path_), hr::Ok);
    EXPECT_EQ(test::Rows(session, "SELECT x FROM t"), QStringList({"7"}));
}

// A two-page cache makes the uncommitted update spill into the database file before the commit.
// SIGKILL then leaves a hot rollback journal beside it.
TEST_F(MaintenanceLockTest, AWriterThatCrashedMidTransactionIsRolledBackBeforeTheMove) {
    {
        db::Session session;
        ASSERT_EQ(session.Open(path_), hr::Ok);
        ASSERT_EQ(session.Execute("CREATE TABLE notes (text varchar(255))"), hr::Ok);
        ASSERT_EQ(session.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
                                  "WHERE i<500) INSERT INTO notes SELECT 'committed ' || "
                                  "hex(randomblob(100)) FROM n"),
                  hr::Ok);
    }
    // A writer whose small cache forces its uncommitted pages into the file, killed before
    // the commit: the file holds half a transaction, its journal the way back.
    const int ended = test::RunInChild([this] {
        db::Session session;
        if (session.Open(path_) != hr::Ok || session.Execute("PRAGMA cache_size=2") != hr::Ok ||
            session.BeginTransaction() != hr::Ok ||
            session.Execute("UPDATE notes SET text='uncommitted ' || hex(randomblob(100))") !=
                hr::Ok)
            return 1;
        ::raise(SIGKILL);
        return 2;
    });
    ASSERT_EQ(ended, 128 + SIGKILL);
    ASSERT_TRUE(QFile::exists(path_ + "-journal"));
    // Without uncommitted bytes in the file, this test would not exercise the rollback at all.
    ASSERT_TRUE(FileBytes(path_).contains("uncommitted")) << "nothing reached the file";

    MaintenanceLock lock(path_, "compacting", true);
    ASSERT_TRUE(lock.IsHeld());
    // Taking the lock played the journal back first, so the journal is gone and the moved file
    // holds all 500 committed rows.
    EXPECT_FALSE(QFile::exists(path_ + "-journal"));
    // What a compaction reads under the maintenance name is the committed state.
    EXPECT_EQ(test::Rows(MaintenanceFilePath(path_),
                         "SELECT count(*), sum(text LIKE 'committed %') FROM notes"),
              QStringList({"500|500"}));
}

TEST(RotateBackupsTest, KeepsTheNewestCopiesNumberedFromOne) {
    test::TestFolder folder;
    const QString base = folder.Path("team.quil");
    folder.WriteFile("source", "newest");

    // keep 0 makes no backup and still succeeds.
    EXPECT_TRUE(RotateBackups(folder.Path("source"), base, 0));
    EXPECT_FALSE(QFile::exists(base + ".1")) << "no backups wanted";

    for (int k = 1; k <= 5; ++k)
        folder.WriteFile(QString("team.quil.%1").arg(k),
                         QByteArray("backup ") + QByteArray::number(k));
    EXPECT_TRUE(RotateBackups(folder.Path("source"), base, 5));
    EXPECT_EQ(FileBytes(base + ".1"), "newest");
    for (int k = 2; k <= 5; ++k)
        EXPECT_EQ(FileBytes(base + QString(".%1").arg(k)),
                  QByteArray("backup ") + QByteArray::number(k - 1));
    EXPECT_FALSE(QFile::exists(base + ".6"));

    // Gaps are normal: only what exists moves up.
    folder.WriteFile("other.quil.1", "only one");
    // Only .1 exists: it moves to .2, the source becomes .1, and no .3 appears.
    EXPECT_TRUE(RotateBackups(folder.Path("source"), folder.Path("other.quil"), 3));
    EXPECT_EQ(FileBytes(folder.Path("other.quil.1")), "newest");
    EXPECT_EQ(FileBytes(folder.Path("other.quil.2")), "only one");
    EXPECT_FALSE(QFile::exists(folder.Path("other.quil.3")));

    // A missing source makes the rotation fail.
    EXPECT_FALSE(RotateBackups(folder.Path("missing source"), base, 2));
}

} // namespace
} // namespace quil
