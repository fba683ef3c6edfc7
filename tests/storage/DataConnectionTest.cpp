/*
 * Tests DataConnection, which holds the path or server address of a database and hands out a
 * db::Session for it, opening it on the first call to GetDataConnection. The path tests check the
 * 245-character limit on file paths, that a server address is kept whole, and that a rescue file
 * never locks a server address. The fixture builds a one-row database in a TestFolder and answers
 * every dialog through a ScriptedPrompt. This lets each test check which retry dialogs each
 * RetryMode raises, with which text and options, and which result the thrown database_unavailable
 * carries.
 */
#include "storage/DataConnection.h"
#include "base/Check.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "storage/DbQuery.h"
#include "storage/MaintenanceFiles.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace quil {
namespace {

using test::ScriptedPrompt;
using Kind = ScriptedPrompt::Kind;

// The limit is inclusive: 245 characters are kept, while 246 throw precondition_violated and leave
// the earlier path in place. A null string is accepted and clears the path rather than counting as
// too long.
TEST(DataConnectionPathTest, AcceptsPathsUpTo245CharactersAndKeepsTheOldOneOtherwise) {
    DataConnection connection(QStringLiteral("/data/team.quil"));
    const QString accepted(245, QLatin1Char('a'));
    connection.SetDatabaseFileName(accepted);
    EXPECT_EQ(connection.DatabaseFileName(), accepted);
    try {
        connection.SetDatabaseFileName(QString(246, QLatin1Char('b')));
        // The test fails here only if the setter returned; reaching the catch block is the
        // expected outcome.
        FAIL() << "a 246-character path was accepted";
    } catch (const check::precondition_violated& e) {
        EXPECT_STREQ(e.what(), "the path to the database is too long.");
    }
    EXPECT_EQ(connection.DatabaseFileName(), accepted);
    connection.SetDatabaseFileName(QString());
    EXPECT_TRUE(connection.DatabaseFileName().isNull());
}

// The length limit keeps room for the files beside a database file; a server address has
// none, and a long one (many hosts, many parameters) is kept whole.
TEST(DataConnectionPathTest, AServerAddressOfAnyLengthIsKeptAsGiven) {
    DataConnection connection;
    // The 300 extra characters take the address far past the 245 that a file path may have.
    const QString address = QStringLiteral("postgresql://db1,db2,db3/team?application_name=") +
                            QString(300, QLatin1Char('q'));
    connection.SetDatabaseFileName(address);
    EXPECT_EQ(connection.DatabaseFileName(), address);
}

// What would be the rescue file of an address read as a path never locks the server database:
// the server reports its own maintenance when it is opened.
TEST(DataConnectionPathTest, AServerAddressIsNeverLockedByAFile) {
    test::TestFolder folder;
    // A path read from an address is relative: it lands in the working folder.
    const struct Back {
        QString to = QDir::currentPath();
        ~Back() { QDir::setCurrent(to); }
    } back;
    // Inside the test folder, the relative path derived from the address lands in a place the test
    // owns.
    QDir::setCurrent(folder.Path(""));
    const QString address = QStringLiteral("postgresql://db/team");
    // RescueFilePath treats the address as a path, so the folder it names must exist before the
    // file can be written there.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(RescueFilePath(address)).path()));
    QFile rescue(RescueFilePath(address));
    ASSERT_TRUE(rescue.open(QIODevice::WriteOnly));
    rescue.write("anna, compaction\r\n");
    rescue.close();
    QString firstLine;
    // ReadRescueFirstLine does find the file, so IsLockedForMaintenance returning false comes from
    // the address being a server address and not from a missing file.
    const bool fileThere = ReadRescueFirstLine(address, firstLine);
    // The marker shows that IsLockedForMaintenance empties the message even when it reports no
    // lock.
    QString message = QStringLiteral("untouched");
    const bool locked = IsLockedForMaintenance(address, message);
    ASSERT_TRUE(fileThere) << "the address read as a path reaches the file";
    EXPECT_FALSE(locked);
    EXPECT_EQ(message, QString());
}

// Each test gets a fresh folder holding team.quil, with table t and the single row x = 7.
// WriteRescueFile puts a lock file beside the database whose first line is the lock reason,
// followed by further lines.
class DataConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ =
            folder_.CreateDatabase("team.quil", "CREATE TABLE t (x int); INSERT INTO t VALUES (7)");
    }
    void WriteRescueFile(const QByteArray& firstLine) {
        QFile rescue(RescueFilePath(path_));
        ASSERT_TRUE(rescue.open(QIODevice::WriteOnly));
        rescue.write(firstLine + "\r\nmore instructions\r\n");
    }

    test::TestFolder folder_;
    QString path_;
    // prompt_ is given its answers before a call and afterwards tells which dialogs were shown; an
    // empty log means no dialog appeared.
    ScriptedPrompt prompt_;
};

TEST_F(DataConnectionTest, ConnectsOnceAndHandsOutTheSameSession) {
    DataConnection connection(path_);
    db::Session& session = connection.GetDataConnection(RetryMode::NoRetry);
    EXPECT_TRUE(connection.IsConnected());
    qint64 value = 0;
    ASSERT_EQ(db::QueryInteger(session, "SELECT x FROM t", value), hr::Ok);
    EXPECT_EQ(value, 7);

    // Once connected, the lock file is not even looked at.
    WriteRescueFile("locked meanwhile");
    // The same address comes back, so no second session was opened even though a rescue file now
    // exists.
    EXPECT_EQ(&connection.GetDataConnection(RetryMode::NoRetry), &session);
    connection.CloseConnection();
    EXPECT_FALSE(connection.IsConnected());
    connection.CloseConnection(); // harmless when closed
    // No dialog appeared at any step: a NoRetry connect to a reachable file is silent.
    EXPECT_TRUE(prompt_.Log().empty());
}

// A missing file, a plain text file and a folder each throw database_unavailable with hr::Fail
// under NoRetry. No dialog appears, because no retry was asked for and no rescue file exists.
TEST_F(DataConnectionTest, UnreachableFilesFailAtOnceWithoutRetry) {
    folder_.WriteFile("text.quil", "plain text, no database");
    QDir().mkdir(folder_.Path("dir.quil"));
    for (const QString& path :
         {folder_.Path("missing.quil"), folder_.Path("text.quil"), folder_.Path("dir.quil")}) {
        DataConnection connection(path);
        try {
            connection.GetDataConnection(RetryMode::NoRetry);
            FAIL() << "connected to " << path.toStdString();
        } catch (const database_unavailable& e) {
            EXPECT_EQ(e.LastResult(), hr::Fail);
            EXPECT_STREQ(e.what(), "database unavailable");
        }
        EXPECT_FALSE(connection.IsConnected());
    }
    EXPECT_TRUE(prompt_.Log().empty());
}

// A Retry answer and a numeric answer from the countdown each lead to another attempt, and only
// Cancel ends the loop and throws. Three answers therefore give three dialogs, each with the
// unreachable-database text, a 180-second countdown and the error icon.
TEST_F(DataConnectionTest, InteractiveRetryAsksUntilCancelledWithTheNetworkMessage) {
    DataConnection connection(folder_.Path("missing.quil"));
    prompt_.AnswerRetry(answer::Retry);
    prompt_.AnswerRetry(4); // the countdown ran out
    prompt_.AnswerRetry(answer::Cancel);
    EXPECT_THROW(connection.GetDataConnection(RetryMode::InteractiveRetry), database_unavailable);
    const auto asked = prompt_.Asks(Kind::Retry);
    ASSERT_EQ(asked.size(), 3u);
    for (const auto& ask : asked) {
        EXPECT_EQ(ask.text, MessageText(msg::DatabaseUnreachable));
        EXPECT_EQ(ask.retry.countdownSeconds, 180);
        EXPECT_EQ(ask.retry.icon, RetryIcon::Error);
        EXPECT_FALSE(ask.retry.hideWithOwner);
    }
}

// A rescue file raises the retry dialog even under NoRetry, and cancelling throws with
// LockedResult instead of hr::Fail. The message quotes the file's first line, ends it with CRLF
// and then refers the user to the file.
TEST_F(DataConnectionTest, ALockedFileGetsTheDialogEvenWithoutRetryAndCancelCarriesLockedResult) {
    WriteRescueFile("The database has been locked by anna");
    DataConnection connection(path_);
    prompt_.AnswerRetry(answer::Cancel);
    try {
        connection.GetDataConnection(RetryMode::NoRetry);
        FAIL() << "connected to a locked file";
    } catch (const database_unavailable& e) {
        EXPECT_EQ(e.LastResult(), LockedResult);
    }
    const auto asked = prompt_.Asks(Kind::Retry);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].text.startsWith(
        QStringLiteral("The database is currently locked: The database has been locked by anna\r\n"
                       "For more information please open the file ")))
        << asked[0].text.toStdString();
}

// The callback given with the first answer runs while that dialog is up and writes a rescue file
// for the missing database. The second attempt therefore finds a lock, its dialog carries the
// locked text, and the Cancel that follows throws LockedResult although the database file never
// existed.
TEST_F(DataConnectionTest, ALockAppearingBetweenAttemptsTurnsTheMessageIntoTheLockedOne) {
    const QString missing = folder_.Path("late.quil");
    DataConnection connection(missing);
    prompt_.AnswerRetry(answer::Retry, [&] {
        QFile rescue(RescueFilePath(missing));
        ASSERT_TRUE(rescue.open(QIODevice::WriteOnly));
        rescue.write("compacting\r\n");
    });
    prompt_.AnswerRetry(answer::Cancel);
    try {
        connection.GetDataConnection(RetryMode::InteractiveRetry);
        FAIL() << "connected to a missing file";
    } catch (const database_unavailable& e) {
        EXPECT_EQ(e.LastResult(), LockedResult);
    }
    const auto asked = prompt_.Asks(Kind::Retry);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, MessageText(msg::DatabaseUnreachable));
    EXPECT_TRUE(asked[1].text.startsWith("The database is currently locked: compacting\r\n"))
        << asked[1].text.toStdString();
}

// The database is moved away so the first attempt fails, and the first dialog's callback moves it
// back, so Retry connects. With a main window present, BackgroundRetry owns the dialog by that
// window, hides it with it, does not flash it, and reports Retrying and then Connected.
TEST_F(DataConnectionTest, BackgroundRetryShowsTheDatabaseOfflineUntilItIsBack) {
    prompt_.SetMainWindow(true);
    const QString away = folder_.Path("away.quil");
    ASSERT_TRUE(QFile::rename(path_, away));
    DataConnection connection(path_);
    // While the dialog is up the network share comes back.
    prompt_.AnswerRetry(answer::Retry, [&] { ASSERT_TRUE(QFile::rename(away, path_)); });
    db::Session& session = connection.GetDataConnection(RetryMode::BackgroundRetry);
    EXPECT_TRUE(session.IsOpen());

    const auto asked = prompt_.Asks(Kind::Retry);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].retry.hideWithOwner);
    EXPECT_TRUE(asked[0].retry.ownedByMainWindow);
    EXPECT_EQ(asked[0].retry.ownerFlashCount, 0);
    const std::vector<ConnectionState> expected = {ConnectionState::Retrying,
                                                   ConnectionState::Connected};
    EXPECT_EQ(prompt_.ConnectionReports(), expected);
}

// InteractiveRetry reports no connection state, and its dialog flashes the owner 20 times where
// BackgroundRetry flashes it 0 times.
TEST_F(DataConnectionTest, InteractiveRetryNeverReportsTheConnection) {
    prompt_.SetMainWindow(true);
    DataConnection connection(folder_.Path("missing.quil"));
    prompt_.AnswerRetry(answer::Cancel);
    EXPECT_THROW(connection.GetDataConnection(RetryMode::InteractiveRetry), database_unavailable);
    EXPECT_TRUE(prompt_.ConnectionReports().empty());
    EXPECT_EQ(prompt_.Asks(Kind::Retry).at(0).retry.ownerFlashCount, 20);
}

} // namespace
} // namespace quil
