/*
 * Tests the admin tool's recover command against a compaction killed part way, a maintenance still
 * running in another process, and a maintenance file that is no longer a database. The fixture
 * creates a team database through the tool, adds defects that leave room to reclaim, and records
 * the 100 committed rows as the baseline. The kill test forks a child that runs or mimics the
 * compaction and dies by SIGKILL at a chosen step. It then checks which files lie on disk, runs
 * info and recover, and requires every row back, a clean integrity check and nothing left to
 * restore.
 */
#include "KillPoints.h"
#include "ToolRun.h"
#include "storage/ChildProcess.h"
#include "storage/DataConnection.h"
#include "storage/Maintenance.h"
#include "storage/MaintenanceFiles.h"
#include "storage/MaintenanceLock.h"
#include "storage/ScopedHome.h"
#include "support/SchemaSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <optional>

namespace quil {
namespace {

using test::FileBytes;
using test::KillPoint;
using test::Rows;
using test::RunTool;
using test::ToolRun;

// Ordering by defect_id makes row lists from different sessions comparable element by element.
const char* kDefects = "SELECT * FROM defectlist ORDER BY defect_id";

// A team database with room to reclaim, so that a compaction has real work to do.
class AdminRecoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(folder_.Path("home")));
        // The same name is reused by every case, so each case starts from the file the previous
        // recover restored.
        path_ = folder_.Path("team.quil");
        ASSERT_EQ(RunTool({"create", path_}).status, 0);
        db::Session session;
        ASSERT_EQ(session.Open(path_), hr::Ok);
        test::AddReclaimableDefects(session);
        committed_ = Rows(session, kDefects);
        // The baseline must be complete, or a recover that loses rows could still compare equal.
        ASSERT_EQ(committed_.size(), 100);
    }

    test::TestFolder folder_;
    // Declared after folder_ because members are built in declaration order and this initializer
    // already uses folder_.
    test::ScopedHome home_{folder_.Path("home")};
    QString path_;
    QStringList committed_;
};

TEST_F(AdminRecoverTest, AKilledCompactionIsRestoredWithEveryCommittedRow) {
    struct Case {
        const char* what;
        std::optional<KillPoint> point; // none: the compaction's steps run up to the unlock
        bool movedAside;                // the database lies under its maintenance name
        bool atTheName;                 // the database, or the new file, holds its name
        bool halfWritten; // a new file with its journal beside the database, under a fresh name
    };
    // Each case's flags give the expected layout at the moment of the kill; only the
    // compaction-time kill leaves a half-written new file beside the database.
    const Case cases[] = {
        {"before the move", KillPoint::BeforeTheMove, false, true, false},
        {"during the compaction", KillPoint::DuringTheCompaction, true, false, true},
        {"before the old file is deleted", KillPoint::BeforeTheOldFileIsGone, true, true, false},
        {"before the unlock", std::nullopt, false, true, false},
    };
    // Counts leftover new files by their pattern; a half-written compaction leaves exactly two,
    // the new file and its journal.
    const auto newFiles = [this] {
        return QDir(folder_.Path(".")).entryList({"#team.quil.new-*"}, QDir::Files).size();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A child that reaches a return was not killed, so 1, 2 or 3 tells which path escaped the
        // kill; 2 means a hand-run step failed.
        const int ended = test::RunInChild([&] {
            if (c.point) {
                test::ArmKillPoint(path_, *c.point);
                DataConnection connection(path_);
                CompactAndRepair(connection);
                return 1;
            }
            // Without a kill point the steps up to the unlock are run by hand, so the SIGKILL
            // comes while the lock object is still alive and never releases it.
            MaintenanceLock lock(path_, "compacting and repairing database", true);
            const QString locked = MaintenanceFilePath(path_);
            if (!lock.IsHeld() || !RotateBackups(locked, path_, 5) || !CompactFile(locked, path_) ||
                !QFile::remove(locked))
                return 2;
            ::raise(SIGKILL);
            return 3;
        });
        // A child ended by a signal reports 128 plus the signal number, 137 for SIGKILL on Linux.
        ASSERT_EQ(ended, 128 + SIGKILL);
        ASSERT_TRUE(QFile::exists(RescueFilePath(path_)));
        ASSERT_EQ(QFile::exists(MaintenanceFilePath(path_)), c.movedAside);
        ASSERT_EQ(QFile::exists(path_), c.atTheName);
        ASSERT_FALSE(QFile::exists(path_ + "-journal"));
        ASSERT_EQ(newFiles(), c.halfWritten ? 2 : 0) << "the new file and its journal";

        ToolRun run = RunTool({"info", path_});
        EXPECT_EQ(run.status, 0);
        // info must name the interruption on its first line, before any other detail.
        EXPECT_TRUE(run.out.startsWith("maintenance interrupted: yes\n")) << run.out.toStdString();

        run = RunTool({"recover", path_});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains("compacting and repairing database")) << "who, when, why";
        // The trash is mentioned exactly when the database had been moved aside under its
        // maintenance name.
        EXPECT_EQ(run.out.contains("is in the trash"), c.movedAside) << run.out.toStdString();
        EXPECT_FALSE(QFile::exists(RescueFilePath(path_)));
        EXPECT_FALSE(QFile::exists(MaintenanceFilePath(path_)));
        EXPECT_FALSE(QFile::exists(path_ + "-journal"));
        EXPECT_EQ(newFiles(), 0);
        {
            DataConnection connection(path_);
            db::Session& session = connection.GetDataConnection(RetryMode::NoRetry);
            EXPECT_EQ(Rows(session, kDefects), committed_);
            EXPECT_EQ(Rows(session, "PRAGMA integrity_check"), QStringList({"ok"}));
        }

        // A second recover finds no rescue file and exits 1 rather than restoring again.
        run = RunTool({"recover", path_});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.contains("there is nothing to restore")) << run.err.toStdString();
    }
    // After all four cases an ordinary compaction must still succeed on the restored file and keep
    // every row.
    const ToolRun run = RunTool({"compact", path_});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(Rows(path_, kDefects), committed_);
}

TEST_F(AdminRecoverTest, AMaintenanceThatIsStillRunningIsRefused) {
    // The lock is made with new and not destroyed, so it is still held in the other process after
    // the lambda returns.
    test::HeldInOtherProcess running([this] {
        return (new MaintenanceLock(path_, "compacting and repairing database", true))->IsHeld();
    });
    ASSERT_TRUE(running.Taken());
    // The bytes are captured so the refusal can be shown to have changed neither file.
    const QByteArray locked = FileBytes(MaintenanceFilePath(path_));
    const QByteArray rescue = FileBytes(RescueFilePath(path_));

    ToolRun run = RunTool({"info", path_});
    EXPECT_TRUE(run.out.startsWith("locked for maintenance: yes\n")) << run.out.toStdString();
    run = RunTool({"recover", path_});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("still locked by a maintenance that is running"))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(FileBytes(MaintenanceFilePath(path_)), locked);
    EXPECT_EQ(FileBytes(RescueFilePath(path_)), rescue);
    // While the running maintenance holds the lock, nothing lies under the database's own name.
    EXPECT_FALSE(QFile::exists(path_));
}

TEST_F(AdminRecoverTest, ADamagedMaintenanceFileIsRefusedAndPointsAtTheBackups) {
    test::LeaveInterruptedMaintenance(path_);
    // Overwrites the maintenance file; the test later reads these same bytes back through
    // MaintenanceFilePath.
    folder_.WriteFile("#team.quil.mt", "no longer a database");

    const ToolRun run = RunTool({"recover", path_});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(
        run.err.contains("The maintenance file \"" + MaintenanceFilePath(path_) + "\" is damaged"))
        << run.err.toStdString();
    // With the maintenance file unusable, the message points at the newest backup, the path with
    // ".1" appended.
    EXPECT_TRUE(run.err.contains("\"" + path_ + ".1\" is the newest")) << run.err.toStdString();
    EXPECT_EQ(FileBytes(MaintenanceFilePath(path_)), "no longer a database");
    // The rescue file stays, so the interruption remains visible to info.
    EXPECT_TRUE(QFile::exists(RescueFilePath(path_)));
}

} // namespace
} // namespace quil
