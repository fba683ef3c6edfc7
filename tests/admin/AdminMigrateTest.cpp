// quillon-admin migrate against a real server: the team's list reads the same afterwards.
#include "ToolRun.h"
#include "storage/DbSession.h"
#include "support/EngineDatabase.h"
#include "support/SchemaSupport.h"
#include "support/ScriptedPrompt.h"

#include <QDir>
#include <gtest/gtest.h>

namespace quil {
namespace {

using test::RunTool;
using test::ServerDatabase;

// Each test gets a fresh file database with two users and three defects whose texts stress
// conversion; the tests are skipped when ServerDatabase reports no server available.
class AdminMigrateTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ServerDatabase::Available())
            GTEST_SKIP() << "no test server: run the tests through tools/test.sh";
        file_ = test::BuildNewDatabase(folder_, QStringLiteral("team.quil"), prompt_);
        db::Session session;
        ASSERT_EQ(session.Open(file_), hr::Ok);
        // The defects below use these ids as toid and fromid, and the exports later run under
        // these two login names.
        ASSERT_EQ(session.Execute("INSERT INTO stakeholder (stakeholder_id, email, displayname, "
                                  "loginname) VALUES (1001, 'anna@team', 'Anna Berg', 'anna'), "
                                  "(1002, 'tom@team', 'Tom Kruse', 'tom')"),
                  hr::Ok);
        // Texts that differ only in case, non-ASCII letters, line breaks, quotes and dates.
        ASSERT_EQ(session.Execute(
                      "INSERT INTO defectlist (defect_id, statusid, subject, description, toid, "
                      "fromid, opened, modified, foundversion) VALUES "
                      "(3, 1, 'Crash', 'line one\nline \"two\"', 1001, 1002, 46001.5, 46002.25, "
                      "'1.0'), (9, 2, 'crash in Größe', 'ß and ä', 1002, 1001, 46003.75, NULL, "
                      "'2.0'), (12, 1, 'Zebra', '', 1001, 1001, 46004.0, 46004.5, '')"),
                  hr::Ok);
    }

    test::TestFolder folder_;
    test::ScriptedPrompt prompt_;
    QString file_;
};

// Migrates into an empty server, then compares the server's export with the file's export byte for
// byte, for each of the two users and both export formats.
TEST_F(AdminMigrateTest, TheServerGivesTheSameExportAsTheFile) {
    ServerDatabase server(ServerDatabase::Content::Empty);
    const test::ToolRun migrated = RunTool({"migrate", file_, server.Address()});
    ASSERT_EQ(migrated.status, 0) << migrated.err.toStdString();
    // SetUp inserted three defects, so the tool must report all three as copied.
    EXPECT_TRUE(migrated.out.contains(QStringLiteral("defectlist: 3 rows")))
        << migrated.out.toStdString();
    for (const char* login : {"anna", "tom"}) {
        for (const char* format : {"csv", "xml"}) {
            // The file and server exports get separate names, reused across the loop, so each pass
            // overwrites the previous pair before comparing.
            const QString fromFile = folder_.Path(QStringLiteral("file.") + format);
            const QString fromServer = folder_.Path(QStringLiteral("server.") + format);
            ASSERT_EQ(RunTool({"export", file_, fromFile, "--user", login}).status, 0);
            const test::ToolRun exported =
                RunTool({"export", server.Address(), fromServer, "--user", login});
            ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
            // The login and format in the message tell which of the four comparisons failed.
            EXPECT_EQ(test::FileBytes(fromServer), test::FileBytes(fromFile)) << login << format;
        }
    }
}

// Lists the folder, hidden entries included, before and after migrating, so any temporary or
// leftover file the migration leaves beside the database fails the test.
TEST_F(AdminMigrateTest, LeavesNothingBesideTheFile) {
    const auto entries = [this] {
        return QDir(folder_.Path("."))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    };
    const QStringList before = entries();
    ServerDatabase server(ServerDatabase::Content::Empty);
    const test::ToolRun migrated = RunTool({"migrate", file_, server.Address()});
    ASSERT_EQ(migrated.status, 0) << migrated.err.toStdString();
    EXPECT_EQ(entries(), before);
}

// Constructed without Content::Empty, the server is expected to hold tables already, so migrate
// must refuse with exit status 1 and say so in its error output.
TEST_F(AdminMigrateTest, MigratingIntoAQuillonDatabaseIsRefused) {
    ServerDatabase server;
    const test::ToolRun migrated = RunTool({"migrate", file_, server.Address()});
    EXPECT_EQ(migrated.status, 1);
    EXPECT_TRUE(migrated.err.contains(QStringLiteral("already holds tables")))
        << migrated.err.toStdString();
}

} // namespace
} // namespace quil
