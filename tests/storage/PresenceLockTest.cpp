#include "storage/PresenceLock.h"
#include "FileModes.h"
#include "base/ErrorRecord.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "storage/DbSession.h"
#include "storage/MaintenanceFiles.h"
#include "storage/MaintenanceLock.h"
#include "support/SchemaSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quil {
namespace {

using test::AttributesOf;
using test::FileBytes;

// A team database in a folder every member may write, as a team keeps it.
class LockFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::chmod(QFile::encodeName(folder_.Path(".")).constData(), 0777), 0);
        path_ = folder_.CreateDatabase("team.quil", "CREATE TABLE t (x int)");
        test::SetAttributes(path_, 0666);
        lockPath_ = PresenceLock::LockFilePath(path_);
        original_ = FileBytes(path_);
    }
    // Opens a session the way a workstation does; the engine's text when it fails.
    QString OpenFails() {
        db::Session session;
        if (session.Open(path_) == hr::Ok)
            return QString();
        const std::optional<ErrorRecord> record = TakeLastErrorRecord();
        return record ? record->description : QStringLiteral("failed without a reason");
    }

    test::TestFolder folder_;
    QString path_;
    QString lockPath_;
    QByteArray original_;
};

// Whoever creates the lock file, with whatever umask, gives it the database's read and write
// bits and its group: everybody who may write the database may then take the lock.
TEST_F(LockFileTest, TheLockFileAllowsWhatTheDatabaseAllowsWhateverTheCreatorsUmask) {
    const std::optional<gid_t> group = test::AnotherGroup();
    struct Case {
        mode_t database;
        mode_t umask;
        int leftBefore; // a lock file of ours already there with these bits; -1: none
        int expected;
    };
    const Case cases[] = {
        {0666, 022, -1, 0666},   {0664, 077, -1, 0664},   {0660, 022, -1, 0660},
        {0640, 000, -1, 0640},   {0600, 000, -1, 0600},   {0777, 022, -1, 0666},
        {0666, 022, 0644, 0666}, {0660, 000, 0666, 0660},
    };
    for (const PresenceLock::Mode mode :
         {PresenceLock::Mode::Shared, PresenceLock::Mode::Exclusive})
        for (const Case& c : cases) {
            SCOPED_TRACE(QString("database %1, umask %2, before %3, %4")
                             .arg(c.database, 0, 8)
                             .arg(c.umask, 0, 8)
                             .arg(c.leftBefore, 0, 8)
                             .arg(mode == PresenceLock::Mode::Shared ? "shared" : "exclusive")
                             .toStdString());
            QFile::remove(lockPath_);
            if (c.leftBefore >= 0) {
                folder_.WriteFile(QFileInfo(lockPath_).fileName(), QByteArray());
                test::SetAttributes(lockPath_, mode_t(c.leftBefore));
            }
            test::SetAttributes(path_, c.database, group);
            const test::ScopedUmask umask(c.umask);
            PresenceLock lock;
            ASSERT_TRUE(lock.Acquire(path_, mode));
            const test::Attributes made = AttributesOf(lockPath_);
            EXPECT_EQ(made.mode, c.expected) << QString::number(made.mode, 8).toStdString();
            if (group) {
                EXPECT_EQ(made.group, *group);
            }
        }
}

// Another member opens the database after the lock file's creator: a shared lock needs only
// read access to the lock file, so it is taken through a read-only descriptor.
TEST_F(LockFileTest, AnotherUserTakesTheSharedLockThroughAReadOnlyDescriptor) {
    {
        db::Session first;
        ASSERT_EQ(first.Open(path_), hr::Ok);
    }
    test::SetAttributes(lockPath_, 0444);
    const int outcome = test::AsAnotherUser([this] {
        db::Session session;
        if (session.Open(path_) != hr::Ok)
            return 1;
        return test::OpenAccessOf(lockPath_) == O_RDONLY ? 0 : 2;
    });
    EXPECT_EQ(outcome, 0) << "1: refused, 2: the lock file was opened for writing";

    db::Session session;
    ASSERT_EQ(session.Open(path_), hr::Ok);
    EXPECT_EQ(test::OpenAccessOf(lockPath_), O_RDONLY);
}

// The exclusive lock needs write access; without it maintenance says so instead of calling the
// database busy.
TEST_F(LockFileTest, MaintenanceWithoutWriteAccessToTheLockFileSaysWhy) {
    {
        db::Session first;
        ASSERT_EQ(first.Open(path_), hr::Ok);
    }
    test::SetAttributes(lockPath_, 0444);
    const int outcome = test::AsAnotherUser([this] {
        MaintenanceLock lock;
        if (lock.Lock(path_, "compacting", true))
            return 1;
        if (lock.LockMessage() == MessageText(msg::DatabaseInUse))
            return 2;
        return lock.LockMessage().contains(lockPath_) &&
                       lock.LockMessage().contains("cannot be opened for writing")
                   ? 0
                   : 3;
    });
    EXPECT_EQ(outcome, 0) << "1: locked, 2: called the database busy, 3: another message";
    EXPECT_EQ(FileBytes(path_), original_);
    EXPECT_FALSE(QFile::exists(RescueFilePath(path_)));
}

// Whatever stands at the lock path that is no plain file is refused, and a link is never
// followed: its target is neither created nor changed.
TEST_F(LockFileTest, ALinkOrAnythingElseAtTheLockPathIsRefusedAndNothingBehindItTouched) {
    ASSERT_TRUE(QDir().mkpath(folder_.Path("elsewhere")));
    const QString victim = folder_.Path("elsewhere/victim");
    const QString missing = folder_.Path("elsewhere/missing");
    struct Case {
        const char* what;
        std::function<void()> plant;
        const char* reason;
    };
    const Case cases[] = {
        {"a link to a file", [&] { ASSERT_TRUE(QFile::link(victim, lockPath_)); },
         "is a symbolic link"},
        {"a link to nothing", [&] { ASSERT_TRUE(QFile::link(missing, lockPath_)); },
         "is a symbolic link"},
        {"a named pipe",
         [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(lockPath_).constData(), 0666), 0); },
         "is not a file"},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkdir(lockPath_)); }, "is not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder_.WriteFile("elsewhere/victim", "not a lock");
        test::SetAttributes(victim, 0600);
        QFile::remove(lockPath_);
        QDir().rmdir(lockPath_);
        c.plant();

        const QString refused = OpenFails();
        EXPECT_TRUE(refused.contains(lockPath_) && refused.contains(c.reason))
            << refused.toStdString();
        MaintenanceLock maintenance;
        EXPECT_FALSE(maintenance.Lock(path_, "compacting", true));
        EXPECT_TRUE(maintenance.LockMessage().contains(c.reason))
            << maintenance.LockMessage().toStdString();

        EXPECT_EQ(FileBytes(victim), "not a lock");
        EXPECT_EQ(AttributesOf(victim).mode, 0600);
        EXPECT_FALSE(QFileInfo::exists(missing));
        EXPECT_EQ(FileBytes(path_), original_);
        EXPECT_FALSE(QFile::exists(RescueFilePath(path_)));
    }
}

} // namespace
} // namespace quil
