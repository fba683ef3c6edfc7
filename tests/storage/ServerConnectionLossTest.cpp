// A server that goes away under a workstation, and maintenance on the server: what the file's
// vanished share and maintenance lock do, with the server's means.
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/UserPrompt.h"
#include "storage/DataConnection.h"
#include "storage/DbQuery.h"
#include "storage/DbTableRowset.h"
#include "storage/Maintenance.h"
#include "storage/ServerConnection.h"
#include "storage/SystemSettings.h"
#include "support/EngineDatabase.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace quil {
namespace {

using test::ScriptedPrompt;
using test::ServerDatabase;
using Kind = ScriptedPrompt::Kind;

// Skips every test when no server is reachable. Otherwise it gives each test a new database and a
// ScriptedPrompt through which the test sets the answers to the dialogs raised by the code under
// test.
class ServerConnectionLossTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ServerDatabase::Available())
            GTEST_SKIP() << "no test server: run the tests through tools/test.sh";
        // An optional, so the database is built only after the availability check and a skipped
        // test never creates one.
        database_.emplace();
    }
    // With false, the next statement on an open session fails, as the tests below expect; with
    // true, connections are let back.
    void CutOffEveryone(bool allowBack) {
        ServerDatabase::AllowConnections(database_->Name(), allowBack);
    }

    std::optional<ServerDatabase> database_;
    ScriptedPrompt prompt_;
};

TEST_F(ServerConnectionLossTest, TheRetryDialogWaitsForTheServerAndTheSaveStillChecksTheRow) {
    DataConnection connection(database_->Address());
    db::Session& session = connection.GetDataConnection(RetryMode::InteractiveRetry);
    ASSERT_EQ(session.Execute("INSERT INTO defectlist (statusid, subject) VALUES (1, 'edited')"),
              hr::Ok);
    const QStringList columns{QStringLiteral("subject")};
    db::TableRowset rows;
    ASSERT_EQ(rows.Open(session, "defectlist", columns, "WHERE subject = 'edited'"), hr::Ok);
    ASSERT_EQ(rows.MoveFirst(), hr::Ok);

    // The failed statement on the held session is what sends the next GetDataConnection into the
    // retry dialog.
    CutOffEveryone(false);
    EXPECT_TRUE(Failed(session.Execute("UPDATE defectlist SET subject = 'lost'")));

    // While the dialog is up the server comes back, and another workstation saves the row.
    prompt_.AnswerRetry(answer::Retry, [&] {
        // This callback runs while the retry dialog is still open: it lets connections back and
        // saves 'theirs' from a separate session. That means the reopened connection meets a row
        // changed after rows read it.
        CutOffEveryone(true);
        db::Session other;
        ASSERT_EQ(other.Open(database_->Address()), hr::Ok);
        ASSERT_EQ(other.Execute("UPDATE defectlist SET subject = 'theirs'"), hr::Ok);
    });
    db::Session& again = connection.GetDataConnection(RetryMode::InteractiveRetry);
    // One retry question only, and the same Session object comes back, so the rowset opened on it
    // earlier is still the one used below.
    EXPECT_EQ(prompt_.Asks(Kind::Retry).size(), 1u);
    EXPECT_EQ(&again, &session);
    db::Record record({{QStringLiteral("subject"), db::FieldKind::Text, 256}});
    record.SetText(0, QStringLiteral("mine"));
    // rows still holds the row as it was before the other save, so the write is refused instead of
    // overwriting 'theirs'.
    EXPECT_EQ(rows.SetData(record), hr::RowChangedByOtherUser);

    // Read again, the edit is saved.
    ASSERT_EQ(rows.Open(again, "defectlist", columns, "WHERE subject = 'theirs'"), hr::Ok);
    // Once the rowset is opened again on the saved row, the same record writes with hr::Ok.
    ASSERT_EQ(rows.MoveFirst(), hr::Ok);
    EXPECT_EQ(rows.SetData(record), hr::Ok);
}

// Once the retry dialog is cancelled, GetDataConnection throws database_unavailable instead of
// returning a session.
TEST_F(ServerConnectionLossTest, CancellingTheRetryLeavesTheDatabaseUnavailable) {
    DataConnection connection(database_->Address());
    connection.GetDataConnection(RetryMode::InteractiveRetry);
    CutOffEveryone(false);
    EXPECT_TRUE(
        Failed(connection.GetDataConnection(RetryMode::InteractiveRetry).Execute("SELECT 1")));
    prompt_.AnswerRetry(answer::Cancel);
    EXPECT_THROW(connection.GetDataConnection(RetryMode::InteractiveRetry), database_unavailable);
    // Connections are let back before the test ends, whatever the dialog's answer did.
    CutOffEveryone(true);
}

// A session the server ended while it was idle is noticed before the next operation, which
// then goes to the retry dialog rather than fail on the dead session; a session in use is not
// asked again.
TEST_F(ServerConnectionLossTest, AnIdleSessionThatTheServerEndedIsNoticedBeforeUse) {
    DataConnection connection(database_->Address());
    db::Session& session = connection.GetDataConnection(RetryMode::InteractiveRetry);
    ASSERT_EQ(session.Execute("SELECT 1"), hr::Ok);
    CutOffEveryone(false);
    // Right after a statement has run, the connection does not probe the server, so NeedsReopen
    // stays false even though connections are cut off.
    EXPECT_FALSE(connection.NeedsReopen()) << "just used: the server is not asked";

    // With an idle threshold of zero, every check probes the server. The previous threshold is
    // returned and set back at the end of the test.
    const auto before = db::ServerConnection::SetIdleBeforeProbe(std::chrono::milliseconds(0));
    EXPECT_TRUE(connection.NeedsReopen());
    // The retry callback lets connections back, so the session handed out after the dialog answers
    // SELECT 1.
    prompt_.AnswerRetry(answer::Retry, [&] { CutOffEveryone(true); });
    EXPECT_EQ(connection.GetDataConnection(RetryMode::InteractiveRetry).Execute("SELECT 1"),
              hr::Ok);
    EXPECT_EQ(prompt_.Asks(Kind::Retry).size(), 1u);
    EXPECT_FALSE(connection.NeedsReopen()) << "a server that answers";
    db::ServerConnection::SetIdleBeforeProbe(before);
}

// While another session is open, CompactAndRepair returns false and shows one message, answered
// with Ok, that contains "Quillon ".
TEST_F(ServerConnectionLossTest, CompactionWaitsForTheOthersAndRecordsWhenItRan) {
    db::Session other;
    ASSERT_EQ(other.Open(database_->Address()), hr::Ok);
    DataConnection connection(database_->Address());
    prompt_.AnswerMessage(answer::Ok);
    EXPECT_FALSE(CompactAndRepair(connection));
    ASSERT_EQ(prompt_.MessageTexts().size(), 1);
    EXPECT_TRUE(prompt_.MessageTexts()[0].contains(QStringLiteral("Quillon ")))
        << prompt_.MessageTexts()[0].toStdString();

    other.Close();
    // Once the other session is closed, compaction runs and writes its date and size into the
    // settings, which are then read again from the database.
    ASSERT_TRUE(CompactAndRepair(connection));
    ASSERT_EQ(LoadSystemSettings(connection).Value(), hr::Ok);
    // Only lower bounds are checked; the test does not fix the exact date or size.
    EXPECT_GT(connection.Settings().DateOfLastCompress, 46000.0);
    EXPECT_GT(connection.Settings().SizeAfterLastCompress, 0u);
}

// A database made before the search folded case fully has the older function; the compaction
// replaces it, and the rows stay.
TEST_F(ServerConnectionLossTest, CompactionGivesAnOlderDatabaseTheCurrentSearch) {
    // Counts the rows that quil_search matches for 'GRÖSSE'. If the query fails, the EXPECT_EQ
    // inside marks the test failed and the count stays -1.
    const auto found = [](db::Session& session) {
        qint64 value = -1;
        EXPECT_EQ(db::QueryInteger(session,
                                   QStringLiteral("SELECT count(*) FROM defectlist WHERE "
                                                  "quil_search('GRÖSSE', subject)"),
                                   value),
                  hr::Ok);
        return value;
    };
    {
        // The block closes both sessions before compaction, which the test above shows is refused
        // while another session is open.
        db::Session older;
        ASSERT_EQ(older.Open(database_->Address()), hr::Ok);
        ASSERT_EQ(older.Execute("INSERT INTO defectlist (statusid, subject) "
                                "VALUES (1, 'Größe der Liste')"),
                  hr::Ok);
        // owner puts back a quil_search built on lower and strpos. lower('GRÖSSE') gives 'grösse',
        // which is not found in 'größe der liste', so the count is 0.
        db::ServerConnection owner;
        ASSERT_EQ(owner.Open(database_->Address(), db::ServerConnection::Presence::None), hr::Ok);
        ASSERT_EQ(owner.ExecuteScript("CREATE OR REPLACE FUNCTION quil_search(words text, "
                                      "VARIADIC texts text[]) RETURNS boolean LANGUAGE sql "
                                      "IMMUTABLE AS $$ SELECT strpos(lower(array_to_string("
                                      "texts, ' ')), lower(words)) > 0 $$"),
                  hr::Ok);
        ASSERT_EQ(found(older), 0) << "the older search does not fold ß";
    }
    DataConnection connection(database_->Address());
    // Compaction must install the current quil_search; a fresh session then finds the inserted
    // row, so the count is 1.
    ASSERT_TRUE(CompactAndRepair(connection));
    db::Session session;
    ASSERT_EQ(session.Open(database_->Address()), hr::Ok);
    EXPECT_EQ(found(session), 1);
}

} // namespace
} // namespace quil
