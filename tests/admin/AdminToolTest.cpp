#include "admin/AdminTool.h"
#include "base/Messages.h"
#include "storage/DbFiles.h"
#include "storage/DbQuery.h"
#include "storage/MaintenanceFiles.h"
#include "storage/ScriptRunner.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace quil {
namespace {

struct ToolRun {
    int status = -1;
    QString out;
    QString err;
};

ToolRun RunTool(const QStringList& arguments) {
    ToolRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.status = RunAdminTool(QStringList{QStringLiteral("quillon-admin")} + arguments, out, err);
    out.flush();
    err.flush();
    return run;
}

qint64 Count(const QString& path, const QString& sql) {
    db::Session session;
    EXPECT_EQ(session.Open(path), hr::Ok);
    qint64 value = -1;
    EXPECT_EQ(db::QueryInteger(session, sql, value), hr::Ok) << sql.toStdString();
    return value;
}

class AdminToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Trash moves land in a folder of the test's own.
        trash_ = folder_.Path("xdg");
        QDir().mkpath(trash_);
        previousDataHome_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", trash_.toLocal8Bit());
        path_ = folder_.Path("team.quil");
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", previousDataHome_); }

    QString MakeVersion7File() {
        const QString path = folder_.Path("old.quil");
        EXPECT_EQ(db::CreateDatabaseFile(path), hr::Ok);
        db::Session session;
        EXPECT_EQ(session.Open(path), hr::Ok);
        QFile fixture(QStringLiteral(QUILLON_FIXTURES "/version_7.sql"));
        EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
        EXPECT_TRUE(RunScript(session, fixture.readAll(), false));
        return path;
    }

    test::TestFolder folder_;
    QString trash_;
    QString path_;
    QByteArray previousDataHome_;
};

TEST_F(AdminToolTest, CreatesInspectsAndCompactsADatabase) {
    ToolRun run = RunTool({"create", path_, "--workflow", "simple"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(Count(path_, "SELECT count(*) FROM statustransitions"), 30);

    run = RunTool({"info", path_});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    for (const char* line :
         {"schema version: 10\n", "defectlist rows: 0\n", "stakeholder rows: 1\n",
          "compaction due: no\n", "locked for maintenance: no\n"})
        EXPECT_TRUE(run.out.contains(QLatin1String(line))) << line << run.out.toStdString();

    run = RunTool({"compact", path_});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(path_ + ".1"));
    EXPECT_EQ(Count(path_, "SELECT count(*) FROM filter"), 6);
}

TEST_F(AdminToolTest, CreatingOverAFileMovesTheOldOneToTheTrash) {
    ASSERT_EQ(RunTool({"create", path_}).status, 0);
    ASSERT_EQ(RunTool({"create", path_}).status, 0);
    EXPECT_TRUE(QFile::exists(trash_ + "/Trash/files/#team.quil.mt"));
    EXPECT_EQ(Count(path_, "SELECT dbversion FROM versiontable"), 10);
}

TEST_F(AdminToolTest, RefusesWhatItCannotDoWithTheProgramsMessages) {
    ASSERT_EQ(RunTool({"create", path_}).status, 0);
    {
        db::Session other; // another workstation is connected
        ASSERT_EQ(other.Open(path_), hr::Ok);
        const ToolRun run = RunTool({"compact", path_});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.contains(FormatMessage(160, MessageText(164))))
            << run.err.toStdString();
    }
    folder_.WriteFile("notes.quil", "no database");
    EXPECT_EQ(RunTool({"info", folder_.Path("notes.quil")}).status, 1);
    EXPECT_EQ(RunTool({"create", path_, "--workflow", "kanban"}).status, 2);
    EXPECT_EQ(RunTool({"frobnicate", path_}).status, 2);
    EXPECT_EQ(RunTool({"info"}).status, 2);
    EXPECT_EQ(RunTool({"--help"}).status, 0);
}

TEST_F(AdminToolTest, InfoNamesWhoLockedTheFile) {
    ASSERT_EQ(RunTool({"create", path_}).status, 0);
    folder_.WriteFile("#RESCUE-team.quil.txt", "Locked by anna on build-host\r\nsteps...");
    const ToolRun run = RunTool({"info", path_});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.contains("locked for maintenance: yes\nLocked by anna on build-host"))
        << run.out.toStdString();
}

TEST_F(AdminToolTest, ConvertsAnOldFileAndAsksBeforeReplacingABackup) {
    const QString old = MakeVersion7File();
    folder_.WriteFile("old.quil.bak", "an earlier backup");
    ToolRun run = RunTool({"convert", old});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(MessageText(137)));
    EXPECT_EQ(Count(old, "SELECT dbversion FROM versiontable"), 7) << "the file stays untouched";

    run = RunTool({"convert", old, "--overwrite-backup"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(Count(old, "SELECT dbversion FROM versiontable"), 10);
    EXPECT_TRUE(run.out.contains("Converted from version 7 to version 10"));
    EXPECT_EQ(RunTool({"convert", old}).status, 0) << "a current file needs nothing";
}

} // namespace
} // namespace quil
