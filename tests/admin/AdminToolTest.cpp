/*
 * Drives the admin tool as a separate program and checks its exit status, its output streams and
 * the files it leaves. The fixture points XDG_DATA_HOME at a folder of its own, so trash moves
 * land inside the test folder; TearDown puts the previous value back. Plain tests cover create,
 * info, compact, convert, help and usage errors. Parameterised suites cover paths that are not
 * databases, backup counts, and export choices and refusals. The export fixture builds one team
 * database of users, defects, filters and a view, which every export case reads.
 */
#include "ToolRun.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "storage/DbFiles.h"
#include "storage/DbQuery.h"
#include "storage/MaintenanceFiles.h"
#include "storage/PresenceLock.h"
#include "storage/ScopedHome.h"
#include "storage/ScriptRunner.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"
#include "support/SchemaSupport.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace quil {
namespace {

using test::RunTool;
using test::ToolRun;

// Opens a session of its own for a single integer query; if the query fails the result stays -1,
// which then fails the caller's comparison.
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
        // Saved so TearDown can restore the environment for later tests in the same process.
        previousDataHome_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", trash_.toLocal8Bit());
        path_ = folder_.Path("team.quil");
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", previousDataHome_); }

    // Builds an empty database file and fills it from the version 7 fixture script, giving a file
    // that still needs conversion; it always lies at "old.quil" in the test folder.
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
    // The simple workflow is expected to give 30 status transitions, and a compaction leaves a
    // ".1" backup beside the file.
    ToolRun run = RunTool({"create", path_, "--workflow", "simple"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(Count(path_, "SELECT count(*) FROM statustransitions"), 30);

    run = RunTool({"info", path_});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // Each line is checked with contains, so only its presence is tested, not the order of the
    // lines.
    for (const char* line :
         {"schema version: 10\n", "defectlist rows: 0\n", "stakeholder rows: 1\n",
          "compaction due: no\n", "locked for maintenance: no\n"})
        EXPECT_TRUE(run.out.contains(QLatin1String(line))) << line << run.out.toStdString();

    run = RunTool({"compact", path_});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(path_ + ".1"));
    EXPECT_EQ(Count(path_, "SELECT count(*) FROM filter"), 6);
}

// Changes the file's schema behind Quillon's back, as anybody with the engine's own tools can.
void ChangeSchemaWithTheEngine(const QString& path, const char* sql) {
    // Goes straight through the engine's C interface, so none of Quillon's own checks stand
    // between the SQL and the file.
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &handle), SQLITE_OK);
    char* error = nullptr;
    // The error text is freed whether or not it was set, since sqlite3_free accepts a null
    // pointer.
    EXPECT_EQ(sqlite3_exec(handle, sql, nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(handle);
}

// A trigger, view, table or index that Quillon never makes is named, so that an administrator
// sees what the file would run or hold besides Quillon's own schema; a file as Quillon made it
// shows nothing more.
TEST_F(AdminToolTest, InfoNamesTheSchemaObjectsQuillonDoesNotMake) {
    ASSERT_EQ(RunTool({"create", path_}).status, 0);
    ToolRun run = RunTool({"info", path_});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QString plain = run.out;
    // A file as created ends with the lock line and names no foreign objects; a version 7 file
    // awaiting conversion names none either.
    EXPECT_TRUE(plain.endsWith("locked for maintenance: no\n")) << plain.toStdString();
    EXPECT_FALSE(plain.contains("schema objects")) << plain.toStdString();
    const ToolRun older = RunTool({"info", MakeVersion7File()});
    EXPECT_TRUE(older.out.contains("(conversion needed)")) << older.out.toStdString();
    EXPECT_FALSE(older.out.contains("schema objects")) << older.out.toStdString();

    ChangeSchemaWithTheEngine(
        path_, "CREATE TRIGGER stamp AFTER UPDATE ON defectlist BEGIN UPDATE stakeholder SET "
               "email='x' WHERE 0; END; CREATE VIEW everybody AS SELECT * FROM stakeholder; "
               "CREATE TABLE notes (x text); CREATE INDEX bysubject ON defectlist(subject); "
               "ANALYZE");
    run = RunTool({"info", path_});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // What follows the file size, which the new objects change.
    const auto lastLines = [](const QString& out) { return out.mid(out.indexOf("compaction")); };
    // The foreign objects come just before the lock line, one per line, sorted by kind and then by
    // name.
    EXPECT_EQ(lastLines(run.out), lastLines(plain).replace("locked for maintenance: no\n",
                                                           "schema objects Quillon does not make:\n"
                                                           "  index bysubject on defectlist\n"
                                                           "  table notes\n"
                                                           "  trigger stamp on defectlist\n"
                                                           "  view everybody\n"
                                                           "locked for maintenance: no\n"));
}

TEST_F(AdminToolTest, CreatingOverAFileMovesTheOldOneToTheTrash) {
    ASSERT_EQ(RunTool({"create", path_}).status, 0);
    // Creating over an existing file moves the old one to the trash under its maintenance name and
    // leaves a fresh version 10 file at the path.
    ASSERT_EQ(RunTool({"create", path_}).status, 0);
    EXPECT_TRUE(QFile::exists(trash_ + "/Trash/files/#team.quil.mt"));
    EXPECT_EQ(Count(path_, "SELECT dbversion FROM versiontable"), 10);
}

TEST_F(AdminToolTest, RefusesWhatItCannotDoWithTheProgramsMessages) {
    ASSERT_EQ(RunTool({"create", path_}).status, 0);
    {
        // An open session counts as another workstation, so compact must refuse with the same
        // message the program shows.
        db::Session other; // another workstation is connected
        ASSERT_EQ(other.Open(path_), hr::Ok);
        const ToolRun run = RunTool({"compact", path_});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(
            run.err.contains(FormatMessage(msg::DatabaseLocked, MessageText(msg::DatabaseInUse))))
            << run.err.toStdString();
    }
    folder_.WriteFile("notes.quil", "no database");
    // A file that is not a database fails with 1; an unknown workflow, an unknown command and a
    // missing FILE are usage errors with 2, and help exits 0.
    EXPECT_EQ(RunTool({"info", folder_.Path("notes.quil")}).status, 1);
    EXPECT_EQ(RunTool({"create", path_, "--workflow", "kanban"}).status, 2);
    EXPECT_EQ(RunTool({"frobnicate", path_}).status, 2);
    EXPECT_EQ(RunTool({"info"}).status, 2);
    EXPECT_EQ(RunTool({"--help"}).status, 0);
}

struct NoDatabaseCase {
    std::string name;
    // Puts whatever lies at the path; nothing for a missing file.
    std::function<void(const QString& path)> make;
    const char* reason; // %1 is the path
};

class AdminNoDatabaseTest : public AdminToolTest,
                            public ::testing::WithParamInterface<NoDatabaseCase> {};

TEST_P(AdminNoDatabaseTest, SaysOnlyWhyAndLeavesNothingBesideTheFile) {
    const QString path = folder_.Path("notes.quil");
    GetParam().make(path);
    // Hidden entries are included so that a lock, rescue or backup file starting with a dot or a
    // hash would also show up.
    const auto entries = [this] {
        return QDir(folder_.Path("."))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    };
    const QStringList present = entries();
    // The case's reason with the path in place of %1, ended by one newline, is the whole expected
    // error output.
    const QString reason = QString::fromLatin1(GetParam().reason).arg(path) + '\n';
    for (const char* command : {"info", "compact", "convert"}) {
        const ToolRun run = RunTool({command, path});
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_EQ(run.err, reason) << command;
        EXPECT_EQ(run.out, QString()) << command;
        // The folder must look exactly as before each command ran.
        EXPECT_EQ(entries(), present) << command << ": no lock file, no backup";
    }
}

// A text file and an empty file get the same refusal as a file that is not a database; a folder
// and a missing path each get a message of their own.
INSTANTIATE_TEST_SUITE_P(
    Files, AdminNoDatabaseTest,
    ::testing::Values(NoDatabaseCase{"missing", [](const QString&) {},
                                     "The database file does not exist: %1"},
                      NoDatabaseCase{"folder", [](const QString& path) { QDir().mkdir(path); },
                                     "The path is not a file: %1"},
                      NoDatabaseCase{"text",
                                     [](const QString& path) {
                                         QFile file(path);
                                         // ASSERT_TRUE may be used here because the lambda returns
                                         // void.
                                         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                                         file.write("meeting notes, not a database");
                                     },
                                     "The file is not a database: %1"},
                      NoDatabaseCase{"empty",
                                     [](const QString& path) {
                                         QFile file(path);
                                         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                                     },
                                     "The file is not a database: %1"}),
    test::CaseName());

// Whatever the engine makes of a server address it cannot reach, nothing is made in the
// working folder in its name and no output repeats its password, not even the engine's own
// message.
TEST_F(AdminToolTest, AServerAddressLeavesNoFilesAndItsPasswordIsNeverPrinted) {
    // The address carries a password; shown is the same address without ":s3cret", as the tool
    // must print it.
    const QString address =
        QStringLiteral("postgresql://anna:s3cret@/team?host=/nonexistent-quillon-socket");
    const QString shown =
        QStringLiteral("postgresql://anna@/team?host=/nonexistent-quillon-socket");
    // Restores the working folder when the test leaves, even through a failed ASSERT that returns
    // early.
    const struct Back {
        QString to = QDir::currentPath();
        ~Back() { QDir::setCurrent(to); }
    } back;
    ASSERT_TRUE(QDir().mkpath(folder_.Path("work")));
    QDir::setCurrent(folder_.Path("work"));
    const QList<QStringList> commands = {
        {"info", address},
        {"compact", address},
        {"convert", address},
        {"recover", address},
        {"export", address, "-", "--user", "anna"},
    };
    for (const QStringList& arguments : commands) {
        SCOPED_TRACE(arguments.front().toStdString());
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_FALSE(run.out.contains("s3cret") || run.err.contains("s3cret"))
            << run.out.toStdString() << run.err.toStdString();
        // A server address must not be taken as a relative file name, so the empty working folder
        // stays empty after every command.
        EXPECT_EQ(QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList());
        if (arguments.front() == "info") {
            EXPECT_TRUE(run.out.startsWith("database: " + shown + '\n')) << run.out.toStdString();
        } else if (arguments.front() == "recover") {
            // recover refuses any server address outright, naming it without its password.
            EXPECT_EQ(run.err, "A server database has no interrupted maintenance to recover: " +
                                   shown + '\n');
        }
    }
}

TEST_F(AdminToolTest, ADatabaseItCannotUseIsRefusedWithOnlyTheReason) {
    // A file in write-ahead-logging mode is refused by info, compact and convert alike, with the
    // reason as the only error text.
    const QString path = folder_.CreateDatabase("wal.quil", "PRAGMA journal_mode=WAL; "
                                                            "CREATE TABLE t (x)");
    for (const char* command : {"info", "compact", "convert"}) {
        const ToolRun run = RunTool({command, path});
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_EQ(run.err, "The database cannot be opened: The database uses write-ahead "
                           "logging, which does not work on a shared folder.\n")
            << command;
    }
}

struct CompactCase {
    std::string name;
    int backupsToKeep;
    const char* backup; // %1 is the database's path
};

class AdminCompactTest : public AdminToolTest, public ::testing::WithParamInterface<CompactCase> {};

// Each case sets BackupsToKeep; a 200000-character description, inserted and then deleted, leaves
// free pages so the compacted file is smaller.
TEST_P(AdminCompactTest, EndsWithTheSizesAndTheBackupItTook) {
    ASSERT_EQ(RunTool({"create", path_}).status, 0);
    {
        // A large defect, deleted again, leaves free pages for the compaction to drop.
        db::Session session;
        ASSERT_EQ(session.Open(path_), hr::Ok);
        ASSERT_EQ(session.Execute(QStringLiteral("INSERT INTO SystemSettings (BackupsToKeep, "
                                                 "SizeAfterLastCompress, DateOfLastCompress, "
                                                 "CompressEveryNDays, CompressGrowthFactor) "
                                                 "VALUES (%1, 0, 0, 7, 2)")
                                      .arg(GetParam().backupsToKeep)),
                  hr::Ok);
        ASSERT_EQ(session.Execute("INSERT INTO defectlist (defect_id, statusid, subject, "
                                  "description) VALUES (1, 1, 'big', ?)",
                                  {QString(200000, 'x')}),
                  hr::Ok);
        ASSERT_EQ(session.Execute("DELETE FROM defectlist"), hr::Ok);
    }
    // The whole file is kept so that the backup can be compared byte for byte.
    const QByteArray before = test::FileBytes(path_);

    const ToolRun run = RunTool({"compact", path_});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();

    const qint64 after = QFileInfo(path_).size();
    ASSERT_LT(after, before.size());
    // For keep 5 the message reads as "Compacted <path> from <before> to <after> bytes; the backup
    // is <path>.1."; for keep 0 it ends with the no-backup reason instead.
    EXPECT_EQ(run.out, QStringLiteral("Compacted %1 from %2 to %3 bytes; %4.\n")
                           .arg(path_)
                           .arg(before.size())
                           .arg(after)
                           .arg(QString::fromLatin1(GetParam().backup).replace("%1", path_)));
    // The ".1" backup exists exactly when at least one backup is kept.
    EXPECT_EQ(QFile::exists(path_ + ".1"), GetParam().backupsToKeep > 0);
    if (GetParam().backupsToKeep > 0) {
        EXPECT_EQ(test::FileBytes(path_ + ".1"), before) << "the backup is the file as it was";
    }
}

INSTANTIATE_TEST_SUITE_P(Backups, AdminCompactTest,
                         ::testing::Values(CompactCase{"kept", 5, "the backup is %1.1"},
                                           CompactCase{"none", 0,
                                                       "no backup was taken (backups to keep: 0)"}),
                         test::CaseName());

// A backup that cannot be written stops the compaction, and the tool says which file and why.
TEST_F(AdminToolTest, CompactNamesTheBackupItCouldNotWriteAndWhy) {
    ASSERT_EQ(RunTool({"create", path_}).status, 0);
    {
        db::Session session;
        ASSERT_EQ(session.Open(path_), hr::Ok);
        // Keeping one backup makes "<path>.1" the name the compaction has to write.
        ASSERT_EQ(session.Execute("INSERT INTO SystemSettings (BackupsToKeep, "
                                  "SizeAfterLastCompress, DateOfLastCompress, CompressEveryNDays, "
                                  "CompressGrowthFactor) VALUES (1, 0, 0, 7, 2)"),
                  hr::Ok);
    }
    // A folder where the newest backup belongs.
    ASSERT_TRUE(QDir().mkpath(path_ + ".1/notes"));
    // The database must come out byte-identical after the failed compaction.
    const QByteArray before = test::FileBytes(path_);

    const ToolRun run = RunTool({"compact", path_});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              QStringLiteral("The backup \"%1.1\" could not be written: Filename refers to "
                             "a directory. The database was not compacted and is "
                             "unchanged.\n")
                  .arg(path_));
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_EQ(test::FileBytes(path_), before);
    // After the refusal neither the rescue file nor the maintenance file is left behind.
    EXPECT_FALSE(QFile::exists(RescueFilePath(path_)));
    EXPECT_FALSE(QFile::exists(MaintenanceFilePath(path_)));
}

TEST_F(AdminToolTest, InfoNamesWhoLockedTheFileAndWhetherTheLockIsStillHeld) {
    ASSERT_EQ(RunTool({"create", path_}).status, 0);
    // A rescue file written by hand with a CR LF line end; info shows its first line as who locked
    // the file.
    folder_.WriteFile("#RESCUE-team.quil.txt", "Locked by anna on build-host\r\nsteps...");
    {
        // While another holder keeps the exclusive presence lock, info calls the file locked for
        // maintenance rather than interrupted.
        PresenceLock maintenance; // the maintenance that wrote the rescue file is at work
        ASSERT_TRUE(maintenance.Acquire(path_, PresenceLock::Mode::Exclusive));
        const ToolRun run = RunTool({"info", path_});
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.out.contains("locked for maintenance: yes\nLocked by anna on build-host"))
            << run.out.toStdString();
    }
    // Once the lock is released, the same rescue file means an interrupted maintenance, and info
    // tells the user to run recover.
    const ToolRun run = RunTool({"info", path_});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.contains("maintenance interrupted: yes\nLocked by anna on build-host"))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("\"quillon-admin recover " + path_ + "\""))
        << run.out.toStdString();
    EXPECT_FALSE(run.out.contains("locked for maintenance"));
}

TEST_F(AdminToolTest, CreatingOverAFileOnAFreshAccountTellsWhereTheOldOneWent) {
    ASSERT_EQ(RunTool({"create", path_}).status, 0);
    // A folder with a subfolder "3" is renamed to "team.attach", so creating over the database has
    // an attachment folder with contents to move.
    QDir().mkpath(folder_.Path("attach-of-team/3"));
    ASSERT_TRUE(QDir().rename(folder_.Path("attach-of-team"), folder_.Path("team.attach")));
    const QByteArray old = test::FileBytes(path_);
    ASSERT_TRUE(QDir().mkpath(folder_.Path("fresh")));
    // A home with no .local/share, so the tool must make the trash folders itself.
    test::ScopedHome home(folder_.Path("fresh")); // no .local/share yet

    const ToolRun run = RunTool({"create", path_});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The canonical path resolves any symbolic links in the temporary folder, so it matches the
    // path the tool prints.
    const QString trash =
        QFileInfo(folder_.Path("fresh")).canonicalFilePath() + "/.local/share/Trash/files/";
    EXPECT_EQ(test::FileBytes(trash + "#team.quil.mt"), old);
    EXPECT_TRUE(QFileInfo(trash + "team.attach/3").isDir());
    EXPECT_TRUE(run.out.contains("Created " + path_ + ".\n")) << run.out.toStdString();
    EXPECT_TRUE(
        run.out.contains("The old database was moved to the trash: " + trash + "#team.quil.mt\n"))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("The old attachment folder was moved to the trash: " + trash +
                                 "team.attach\n"))
        << run.out.toStdString();
    EXPECT_EQ(Count(path_, "SELECT dbversion FROM versiontable"), 10);
}

TEST_F(AdminToolTest, HelpSaysThatRestoringIsAlwaysADeliberateStep) {
    const ToolRun run = RunTool({"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* text : {"recover FILE", "maintenance interrupted",
                             "Restoring\nnever happens by itself", "network folder"})
        EXPECT_TRUE(run.out.contains(QLatin1String(text))) << text << run.out.toStdString();
}

// As GNU tools do: help and version on the output with 0; a wrong command line names what was
// wrong on the error stream, points to the help and ends with 2.
TEST_F(AdminToolTest, HelpVersionAndUsageErrorsFollowTheCommonConventions) {
    // Each case gives the arguments, the exit status, and a text expected in each stream; an empty
    // text means that stream stays empty.
    const struct {
        QStringList arguments;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {{"--version"}, 0, "quillon-admin " QUILLON_TEST_VERSION "\n", ""},
        {{"export", "--help"}, 0, "Usage: quillon-admin export FILE OUT --user LOGIN", ""},
        {{"recover", "-h"}, 0, "Usage: quillon-admin recover FILE\n", ""},
        {{"--help"}, 0, "Exit status: 0 on success, 1 when the command failed, 2", ""},
        {{}, 2, "", "quillon-admin: missing command\nTry 'quillon-admin --help'"},
        {{"info"}, 2, "", "quillon-admin: info needs FILE\n"},
        {{"migrate", "team.quil"}, 2, "", "migrate needs FILE URI\n"},
        {{"info", "a.quil", "b.quil"}, 2, "", "unexpected 'b.quil'\n"},
        {{"frobnicate", "a.quil"}, 2, "", "unknown command 'frobnicate'\n"},
        {{"info", "a.quil", "--colour"}, 2, "", "quillon-admin: Unknown option 'colour'."},
        {{"export", "a.quil", "-"}, 2, "", "export needs --user LOGIN\n"},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunTool(c.arguments);
        const std::string name = c.arguments.join(' ').toStdString();
        EXPECT_EQ(run.status, c.status) << name;
        // An empty expectation means nothing at all is written there.
        const auto holds = [](const QString& written, const char* expected) {
            // An empty expectation is checked by its first character, so it demands an empty
            // stream instead of matching everything.
            return *expected == '\0' ? written.isEmpty()
                                     : written.contains(QString::fromUtf8(expected));
        };
        EXPECT_TRUE(holds(run.out, c.out)) << name << ": " << run.out.toStdString();
        EXPECT_TRUE(holds(run.err, c.err)) << name << ": " << run.err.toStdString();
    }
}

TEST_F(AdminToolTest, ConvertsAnOldFileAndAsksBeforeReplacingABackup) {
    const QString old = MakeVersion7File();
    // An existing backup makes the plain convert stop with the overwrite question and leave the
    // file at version 7.
    folder_.WriteFile("old.quil.bak", "an earlier backup");
    ToolRun run = RunTool({"convert", old});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(MessageText(msg::OverwriteBackup)));
    EXPECT_EQ(Count(old, "SELECT dbversion FROM versiontable"), 7) << "the file stays untouched";

    // With --overwrite-backup the same file is converted from version 7 to 10.
    run = RunTool({"convert", old, "--overwrite-backup"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(Count(old, "SELECT dbversion FROM versiontable"), 10);
    EXPECT_TRUE(run.out.contains("Converted from version 7 to version 10"));
    // A file already at the current version converts with status 0 and nothing to do.
    EXPECT_EQ(RunTool({"convert", old}).status, 0) << "a current file needs nothing";
}

// A team database: Anna (1) and two users whose logins differ only in case; defects of all
// kinds; Anna's own filters, sound (one of 255 characters in umlauts) and broken; Tom's private
// filter; Anna's view sorted by subject, descending.
class AdminExportTest : public AdminToolTest {
protected:
    void SetUp() override {
        // The base SetUp runs first so XDG_DATA_HOME is redirected before the tool creates the
        // file.
        AdminToolTest::SetUp();
        ASSERT_EQ(RunTool({"create", path_}).status, 0);
        db::Session session;
        ASSERT_EQ(session.Open(path_), hr::Ok);
        // Defect 3 is Tom's template (status 0, from 2) and defect 4 Anna's draft (status 999,
        // from 1); the filters after the first three are each invalid in their own way.
        for (const char* sql :
             {"INSERT INTO stakeholder (stakeholder_id, email, displayname, loginname) VALUES "
              "(1, 'anna@team', 'Anna Berg', 'anna'), (2, 'tom@team', 'Tom Kruse', 'Tom'), "
              "(3, 'tim@team', 'Tim', 'tom')",
              "INSERT INTO defectlist (defect_id, statusid, subject, toid, fromid) VALUES "
              "(1, 1, 'first', 1, 2), (2, 2, 'second', 2, 1), (3, 0, 'template of Tom', 0, 2), "
              "(4, 999, 'draft of Anna', 0, 1), (5, 10, 'zeta', 1, 2)",
              "INSERT INTO filter (userid, filtername, filtertext) VALUES "
              "(1, 'addressed', 'toid=@loggedInId'), (2, 'addressed', 'statusid=2'), "
              "(2, 'of Tom', '1=1'), (1, 'broken', 'subject ='), "
              "(1, 'unbalanced', 'statusid=1) OR (1=1'), "
              "(1, 'two statements', '1=1; DELETE FROM defectlist'), "
              "(1, 'calls', 'length(randomblob(8)) > 0'), "
              "(1, 'recurses', 'defect_id IN (WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL "
              "SELECT i + 1 FROM r WHERE i < 3) SELECT i FROM r)')",
              "INSERT INTO views (id, userid, viewname) VALUES (2, 1, 'by subject')",
              "INSERT INTO viewcolumns SELECT 2, columnid, [name], width, columnorder, "
              "CASE columnid WHEN 2 THEN 1 ELSE 0 END, CASE columnid WHEN 2 THEN -1 ELSE 0 END, "
              "invisible FROM viewcolumns WHERE viewid = 1"})
            ASSERT_EQ(session.Execute(sql), hr::Ok) << sql;
        // Bound as a parameter so the long text reaches the table unchanged.
        ASSERT_EQ(session.Execute("INSERT INTO filter (userid, filtername, filtertext) "
                                  "VALUES (1, 'umlauts', ?)",
                                  {LongUmlautFilter()}),
                  hr::Ok);
    }

    // 255 characters, most of them letters of two UTF-8 bytes; applied whole it lists the
    // defects of status 10, and shortened it is no condition at all.
    static QString LongUmlautFilter() {
        // The seven letters repeat over 228 characters; with the 27 characters around them the
        // text is 255 characters, and 27 + 2 × 228 = 483 bytes in UTF-8.
        const QString letters = QStringLiteral(u"\u00E4\u00F6\u00FC\u00C4\u00D6\u00DC\u00DF");
        QString literal;
        for (int i = 0; i < 228; ++i)
            literal += letters[i % letters.size()];
        const QString text = QStringLiteral("statusid=10 AND subject<>'%1'").arg(literal);
        EXPECT_EQ(text.size(), 255);
        return text;
    }

    // The defect ids of an export, from the first field of every line after the header.
    static QStringList ExportedIds(const QByteArray& bytes, QChar separator) {
        // Splitting on CR LF leaves an empty last element when the last line is properly ended;
        // the loop starts at 1 to skip the header.
        QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.takeLast(), QString()) << "every line ends with CR LF";
        QStringList ids;
        for (qsizetype i = 1; i < lines.size(); ++i)
            ids << lines[i].section(separator, 0, 0).remove(QLatin1Char('"'));
        return ids;
    }

    // Returns "<missing>" for a file that cannot be opened, so a comparison fails with a readable
    // value; inside this fixture it hides test::FileBytes.
    QByteArray FileBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

struct ExportCase {
    std::string name;
    QStringList options;
    QStringList ids;
};

class AdminExportListTest : public AdminExportTest,
                            public ::testing::WithParamInterface<ExportCase> {};

TEST_P(AdminExportListTest, WritesTheRowsTheListShowsInTheViewsOrder) {
    // The upper-case ".CSV" still gives comma-separated output with quoted fields, as the header
    // check shows.
    const QString out = folder_.Path("list.CSV");
    const ToolRun run = RunTool(QStringList{"export", path_, out} + GetParam().options);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QByteArray bytes = FileBytes(out);
    EXPECT_TRUE(bytes.startsWith("\"defect_id\",\"statusid\",")) << bytes.left(80).toStdString();
    EXPECT_EQ(ExportedIds(bytes, u','), GetParam().ids);
}

// Ids come from the fixture: defect 3 is Tom's template and stays hidden while Anna's draft 4
// shows; her own "addressed" (toid=@loggedInId) gives 1 and 5, where Tom's (statusid=2) would give
// 2; the view sorts subjects descending, so zeta, second, first, draft of Anna gives 5, 2, 1, 4;
// "Tom" matches user 2 exactly before "tom", and his "addressed" gives defect 2.
INSTANTIATE_TEST_SUITE_P(
    Choices, AdminExportListTest,
    ::testing::Values(
        // Tom's private template stays hidden, Anna's own draft is listed.
        ExportCase{"everything", {"--user", "anna"}, {"1", "2", "4", "5"}},
        ExportCase{"loginInAnyCase", {"--user", "ANNA"}, {"1", "2", "4", "5"}},
        ExportCase{"myDefects", {"--user", "anna", "--my-defects"}, {"1", "5"}},
        // Anna's own "addressed" filter, not Tom's of the same name.
        ExportCase{"ownFilter", {"--user", "anna", "--filter", "addressed"}, {"1", "5"}},
        ExportCase{"publicFilter", {"--user", "anna", "--filter", "new defects"}, {"1"}},
        ExportCase{"longUmlautFilter", {"--user", "anna", "--filter", "umlauts"}, {"5"}},
        ExportCase{"viewOrder", {"--user", "anna", "--view", "by subject"}, {"5", "2", "1", "4"}},
        ExportCase{"exactLoginFirst", {"--user", "Tom", "--filter", "addressed"}, {"2"}}),
    test::CaseName());

TEST_F(AdminExportTest, WritesTextToStandardOutput) {
    // "-" sends the export to standard output as tab-separated text with an unquoted header.
    const ToolRun run = RunTool({"export", path_, "-", "--user", "anna", "--my-defects"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("defect_id\tstatusid\tpriorityid\t")) << run.out.toStdString();
    EXPECT_EQ(ExportedIds(run.out.toUtf8(), u'\t'), (QStringList{"1", "5"}));
    EXPECT_TRUE(run.out.contains("\tzeta\t"));
}

struct RefusalCase {
    std::string name;
    QStringList options;
    const char* message;
};

class AdminExportRefusalTest : public AdminExportTest,
                               public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(AdminExportRefusalTest, NamesWhatIsUnknownAndWritesNothing) {
    const QString out = folder_.Path("list.txt");
    const ToolRun run = RunTool(QStringList{"export", path_, out} + GetParam().options);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(GetParam().message)) << run.err.toStdString();
    // A refused export creates no output file at all.
    EXPECT_FALSE(QFile::exists(out));
}

// A lowercase and a capitalised "tom" both match TOM, so that login is refused as ambiguous;
// another user's filter or view is reported as unknown, just like one that does not exist.
INSTANTIATE_TEST_SUITE_P(
    Unknown, AdminExportRefusalTest,
    ::testing::Values(RefusalCase{"user", {"--user", "nobody"}, "Unknown user \"nobody\"."},
                      // "Tom" and "tom" both match TOM when case does not count.
                      RefusalCase{
                          "ambiguousLogin",
                          {"--user", "TOM"},
                          "Unknown user \"TOM\": several login names differ from it only in case."},
                      RefusalCase{"filter",
                                  {"--user", "anna", "--filter", "none"},
                                  "Unknown filter \"none\" for user \"anna\"."},
                      RefusalCase{"othersFilter",
                                  {"--user", "anna", "--filter", "of Tom"},
                                  "Unknown filter \"of Tom\" for user \"anna\"."},
                      RefusalCase{"view",
                                  {"--user", "anna", "--view", "wide"},
                                  "Unknown view \"wide\" for user \"anna\"."},
                      RefusalCase{"othersView",
                                  {"--user", "tom", "--view", "by subject"},
                                  "Unknown view \"by subject\" for user \"tom\"."}),
    test::CaseName());

class AdminExportInvalidFilterTest : public AdminExportTest,
                                     public ::testing::WithParamInterface<const char*> {};

// The earlier export must survive unchanged, and the count of 5 defects shows that no part of an
// invalid filter, such as a second statement, was run.
TEST_P(AdminExportInvalidFilterTest, FailsWithTheDatabaseErrorAndKeepsTheFile) {
    folder_.WriteFile("list.xml", "previous export");
    const QString out = folder_.Path("list.xml");
    const ToolRun run = RunTool({"export", path_, out, "--user", "anna", "--filter", GetParam()});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("A database error has occurred (0x80040e14).\n"))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("exporting list to file\n")) << run.err.toStdString();
    EXPECT_EQ(FileBytes(out), "previous export");
    EXPECT_EQ(Count(path_, "SELECT count(*) FROM defectlist"), 5);
}

// Each name is one of the invalid filters inserted by the fixture.
INSTANTIATE_TEST_SUITE_P(Filters, AdminExportInvalidFilterTest,
                         ::testing::Values("broken", "unbalanced", "two statements", "calls",
                                           "recurses"));

TEST_F(AdminExportTest, AFilterCallingWhatItMayNotIsRefusedNamingTheFunction) {
    const ToolRun run =
        RunTool({"export", path_, folder_.Path("list.txt"), "--user", "anna", "--filter", "calls"});
    EXPECT_EQ(run.status, 1);
    // The refusal names the function the filter tried to call.
    EXPECT_TRUE(run.err.contains("a filter may not call the function randomblob"))
        << run.err.toStdString();
}

TEST_F(AdminExportTest, NeedsAUserAndAnOutput) {
    // Leaving out the user or the output is a usage error ending with 2.
    EXPECT_EQ(RunTool({"export", path_, folder_.Path("list.txt")}).status, 2);
    EXPECT_EQ(RunTool({"export", path_, "--user", "anna"}).status, 2);
}

} // namespace
} // namespace quil
