// The server engine against a real PostgreSQL server: opening, values, the optimistic check,
// users' conditions, streaming, the locks and the copy of a file. Server only: the file
// engine's side of each behaviour has its own tests.
#include "base/ErrorRecord.h"
#include "storage/DbQuery.h"
#include "storage/DbTableRowset.h"
#include "storage/SchemaSetup.h"
#include "storage/ServerConnection.h"
#include "storage/ServerDatabase.h"
#include "storage/ServerMaintenanceLock.h"
#include "support/EngineDatabase.h"
#include "support/SchemaSupport.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>
#include <limits>

namespace quil {
namespace {

using test::ServerDatabase;

// Skips without a test server, otherwise gives each test a new database with session_ open on it.
// TearDown closes session_ and sets the condition timeout back to 20000 ms, which the condition
// test lowers.
class ServerEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ServerDatabase::Available())
            GTEST_SKIP() << "no test server: run the tests through tools/test.sh";
        database_.emplace();
        ASSERT_EQ(session_.Open(database_->Address()), hr::Ok);
    }
    void TearDown() override {
        session_.Close();
        db::SetConditionTimeout(std::chrono::milliseconds(20000));
    }
    // Returns -1 when the query fails, and the failure message names the SQL.
    qint64 Integer(db::Session& session, const QString& sql) {
        qint64 value = -1;
        EXPECT_EQ(db::QueryInteger(session, sql, value), hr::Ok) << sql.toStdString();
        return value;
    }
    qint64 Integer(const QString& sql) { return Integer(session_, sql); }

    std::optional<ServerDatabase> database_;
    db::Session session_;
};

// Each address must fail to open and leave the session closed. It must also leave an error record
// whose description contains the wrong part of the address: the socket folder or the database
// name.
TEST(ServerAddressTest, UnreachableOrMissingDatabasesFailWithTheServersReason) {
    if (!ServerDatabase::Available())
        GTEST_SKIP() << "no test server: run the tests through tools/test.sh";
    struct Case {
        QString address;
        QString reason;
    };
    const Case cases[] = {
        {QStringLiteral("postgresql:///team?host=/nonexistent-socket-folder"),
         QStringLiteral("/nonexistent-socket-folder")},
        {ServerDatabase::AddressOf(QStringLiteral("no_such_database")),
         QStringLiteral("no_such_database")},
    };
    for (const Case& c : cases) {
        db::Session session;
        EXPECT_TRUE(Failed(session.Open(c.address))) << c.address.toStdString();
        EXPECT_FALSE(session.IsOpen());
        const std::optional<ErrorRecord> record = TakeLastErrorRecord();
        ASSERT_TRUE(record.has_value());
        EXPECT_TRUE(record->description.contains(c.reason)) << record->description.toStdString();
    }
}

TEST(ServerAddressTest, ADatabaseOfAnotherProgramIsNoQuillonDatabase) {
    if (!ServerDatabase::Available())
        GTEST_SKIP() << "no test server: run the tests through tools/test.sh";
    // A database created with Empty content opens, yet ClassifyDatabaseVersion reports it as no
    // Quillon database.
    ServerDatabase empty(ServerDatabase::Content::Empty);
    db::Session session;
    ASSERT_EQ(session.Open(empty.Address()), hr::Ok);
    int version = 0;
    EXPECT_EQ(ClassifyDatabaseVersion(session, version), VersionClass::NotQuillon);
}

// A role that must give a password (the test server asks it of quillon_password only):
// libpq finds none, so the prompt is asked, and the answer serves that connection only.
TEST(ServerAddressTest, APasswordIsAskedWhenTheServerWantsOneAndNeverShown) {
    if (!ServerDatabase::Available())
        GTEST_SKIP() << "no test server: run the tests through tools/test.sh";
    qunsetenv("PGPASSWORD");
    ServerDatabase database;
    {
        db::ServerConnection admin;
        ASSERT_EQ(admin.Open(database.Address(), db::ServerConnection::Presence::None), hr::Ok);
        // Roles belong to the whole server, not to one database, so the DO block ignores
        // duplicate_object and a role left by an earlier run does not fail the test.
        ASSERT_EQ(admin.ExecuteScript(
                      "DO $$ BEGIN CREATE ROLE quillon_password LOGIN PASSWORD 'pw-secret'; "
                      "EXCEPTION WHEN duplicate_object THEN NULL; END $$"),
                  hr::Ok);
    }
    // The address combines this database's name, the host from QUILLON_TEST_PGHOST and the role
    // that must give a password.
    const QString address = QStringLiteral("postgresql:///%1?host=%2&user=quillon_password")
                                .arg(database.Name(), qEnvironmentVariable("QUILLON_TEST_PGHOST"));
    test::ScriptedPrompt prompt;
    struct Case {
        std::optional<QString> answer;
        bool opens;
    };
    // Tries in order: no answer, a wrong one, then the right one; only the last opens.
    const Case cases[] = {{std::nullopt, false},
                          {QStringLiteral("pw-wrong"), false},
                          {QStringLiteral("pw-secret"), true}};
    for (const Case& c : cases) {
        prompt.AnswerPassword(c.answer);
        db::Session session;
        EXPECT_EQ(session.Open(address) == hr::Ok, c.opens) << c.answer.value_or("-").toStdString();
        if (!c.opens) {
            const std::optional<ErrorRecord> record = TakeLastErrorRecord();
            ASSERT_TRUE(record.has_value());
            EXPECT_TRUE(record->description.contains(QStringLiteral("password")));
            // "pw-" begins both answers, so neither the description here nor the prompt's text
            // below may contain any answer given.
            EXPECT_FALSE(record->description.contains(QStringLiteral("pw-")));
        }
    }
    const auto asked = prompt.Asks(test::ScriptedPrompt::Kind::Password);
    // One question per attempt, so three in all, including the attempt answered with nothing.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_FALSE(asked[0].text.contains(QStringLiteral("pw-")));
}

TEST_F(ServerEngineTest, ANewDatabaseHasTheCurrentVersionAndTheDefaultRows) {
    int version = 0;
    EXPECT_EQ(ClassifyDatabaseVersion(session_, version), VersionClass::Current);
    EXPECT_EQ(version, EXPECTED_DB_VERSION);
    test::TestFolder folder;
    test::ScriptedPrompt prompt;
    const QString file = test::BuildNewDatabase(folder, QStringLiteral("new.quil"), prompt);
    for (const QString& table :
         {QStringLiteral("status"), QStringLiteral("statustransitions"), QStringLiteral("filter"),
          QStringLiteral("views"), QStringLiteral("viewcolumns"), QStringLiteral("stakeholder")}) {
        const QString sql = QStringLiteral("SELECT * FROM ") + table;
        // Compares the server's default rows in six tables with those of a new file database built
        // by test::BuildNewDatabase.
        QStringList onServer = test::Rows(session_, sql);
        QStringList inFile = test::Rows(file, sql);
        // The server's extra key column of tables without one comes first.
        if (table == QLatin1String("statustransitions") || table == QLatin1String("viewcolumns"))
            for (QString& row : onServer)
                row = row.section(QLatin1Char('|'), 1);
        // Both lists are sorted because neither query has an ORDER BY.
        onServer.sort();
        inFile.sort();
        EXPECT_EQ(onServer, inFile) << table.toStdString();
    }
}

TEST_F(ServerEngineTest, ValuesTravelAsParametersAndComeBackWithTheirTypes) {
    // A date with many digits, so the round trip can be checked to the last bit.
    const double date = 46006.123456789012;
    const QString text = QStringLiteral("Größe'); DROP TABLE defectlist; --");
    ASSERT_EQ(session_.Execute("INSERT INTO defectlist (statusid, subject, opened, closed) "
                               "VALUES (?, ?, ?, ?)",
                               {qint64(1), text, date, QVariant()}),
              hr::Ok);
    qint32 id = 0;
    // The new row's id is used to read back the row just inserted.
    ASSERT_EQ(session_.LastInsertId(id), hr::Ok);
    EXPECT_GT(id, 0);
    db::Query query;
    ASSERT_EQ(query.Open(session_,
                         "SELECT statusid, subject, opened, closed FROM defectlist "
                         "WHERE defect_id = ?",
                         {qint64(id)}),
              hr::Ok);
    ASSERT_EQ(query.MoveNext(), hr::Ok);
    EXPECT_EQ(query.Value(0), QVariant(qint64(1)));
    EXPECT_EQ(query.Value(1), QVariant(text));
    EXPECT_EQ(query.Value(2).toDouble(), date);
    EXPECT_EQ(query.ColumnDeclaredType(2), QStringLiteral("datetime"));
    // The empty QVariant sent for closed comes back as an invalid QVariant.
    EXPECT_FALSE(query.Value(3).isValid());
    EXPECT_EQ(query.MoveNext(), hr::EndOfRowset);
    // This count runs only if defectlist still exists, so the text sent as a parameter ran as no
    // statement.
    EXPECT_EQ(Integer("SELECT count(*) FROM defectlist WHERE subject = 'x'"), 0);
}

// The list reads numbers straight from the server's text; each must be the value the server
// holds, to the last bit of a date.
TEST_F(ServerEngineTest, NumbersAreReadAsTheServerHoldsThem) {
    db::Query query;
    ASSERT_EQ(query.Open(session_, "SELECT -9223372036854775807, 42::int2, 0.1::float8, "
                                   "46006.123456789012::float8, 1e-300::float8, 12.50::numeric, "
                                   "'-Infinity'::float8, true, NULL::integer"),
              hr::Ok);
    ASSERT_EQ(query.MoveNext(), hr::Ok);
    // -9223372036854775807 is min() + 1. A double cannot hold it exactly, so this equality holds
    // only if the text is read as an integer.
    EXPECT_EQ(query.Integer(0), std::numeric_limits<qint64>::min() + 1);
    EXPECT_EQ(query.Integer(1), 42);
    EXPECT_EQ(query.Real(2), 0.1);
    EXPECT_EQ(query.Real(3), 46006.123456789012);
    EXPECT_EQ(query.Real(4), 1e-300);
    EXPECT_EQ(query.Real(5), 12.5);
    EXPECT_EQ(query.Real(6), -std::numeric_limits<double>::infinity());
    // Through Integer(), true reads as 1 and NULL::integer as 0.
    EXPECT_EQ(query.Integer(7), 1);
    EXPECT_EQ(query.Integer(8), 0);
}

// A truth value reads as an integer, every type the server has no number for as a text.
TEST_F(ServerEngineTest, EachValueTellsItsType) {
    db::Query query;
    ASSERT_EQ(query.Open(session_, "SELECT 42::int2, 7::int4, 9::int8, false, 0.5::float4, "
                                   "0.1::float8, 12.50::numeric, 'x', ''::text, "
                                   "'2026-12-16'::date, NULL::integer, NULL::text"),
              hr::Ok);
    ASSERT_EQ(query.MoveNext(), hr::Ok);
    using db::ValueType;
    // Integer types and boolean map to Integer, float and numeric to Real, text and date to Text,
    // and a NULL of any type to Null.
    const ValueType expected[] = {ValueType::Integer, ValueType::Integer, ValueType::Integer,
                                  ValueType::Integer, ValueType::Real,    ValueType::Real,
                                  ValueType::Real,    ValueType::Text,    ValueType::Text,
                                  ValueType::Text,    ValueType::Null,    ValueType::Null};
    // The QVariant types that match: LongLong, Double, QString, and UnknownType, an invalid
    // QVariant, for NULL.
    const QMetaType::Type variants[] = {
        QMetaType::LongLong, QMetaType::LongLong, QMetaType::LongLong,    QMetaType::LongLong,
        QMetaType::Double,   QMetaType::Double,   QMetaType::Double,      QMetaType::QString,
        QMetaType::QString,  QMetaType::QString,  QMetaType::UnknownType, QMetaType::UnknownType};
    ASSERT_EQ(query.ColumnCount(), int(std::size(expected)));
    for (int column = 0; column < query.ColumnCount(); ++column) {
        EXPECT_EQ(query.Type(column), expected[column]) << "column " << column;
        EXPECT_EQ(query.Value(column).typeId(), variants[column]) << "column " << column;
    }
}

TEST_F(ServerEngineTest, ATextWithANulCharacterIsRefusedNotCut) {
    const QString text = QStringLiteral("before") + QChar(0) + QStringLiteral("after");
    EXPECT_TRUE(Failed(
        session_.Execute("INSERT INTO defectlist (statusid, subject) VALUES (1, ?)", {text})));
    // No subject starting with 'before' was stored, so the text was not cut at the NUL and saved
    // in part.
    EXPECT_EQ(Integer("SELECT count(*) FROM defectlist WHERE subject LIKE 'before%'"), 0);
}

// Two sessions read the same row and theirs writes first. mine's write over its older reading is
// refused, and the count shows the row still holds 'theirs'.
TEST_F(ServerEngineTest, TheRowsetWritesOnlyOverTheRowItRead) {
    ASSERT_EQ(session_.Execute("INSERT INTO defectlist (statusid, subject) VALUES (1, 'one')"),
              hr::Ok);
    const QStringList columns{QStringLiteral("defect_id"), QStringLiteral("subject")};
    db::TableRowset mine;
    ASSERT_EQ(mine.Open(session_, "defectlist", columns, "WHERE subject = 'one'"), hr::Ok);
    ASSERT_EQ(mine.MoveFirst(), hr::Ok);

    db::Session other;
    ASSERT_EQ(other.Open(database_->Address()), hr::Ok);
    db::TableRowset theirs;
    ASSERT_EQ(theirs.Open(other, "defectlist", columns, "WHERE subject = 'one'"), hr::Ok);
    ASSERT_EQ(theirs.MoveFirst(), hr::Ok);
    db::Record record({{QStringLiteral("subject"), db::FieldKind::Text, 256}});
    record.SetText(0, QStringLiteral("theirs"));
    ASSERT_EQ(theirs.SetData(record), hr::Ok);

    record.SetText(0, QStringLiteral("mine"));
    EXPECT_EQ(mine.SetData(record), hr::RowChangedByOtherUser);
    EXPECT_EQ(Integer("SELECT count(*) FROM defectlist WHERE subject = 'theirs'"), 1);

    // A row read again is written; a new row comes back with its counter value.
    ASSERT_EQ(mine.Open(session_, "defectlist", columns, "WHERE subject = 'theirs'"), hr::Ok);
    ASSERT_EQ(mine.MoveFirst(), hr::Ok);
    EXPECT_EQ(mine.SetData(record), hr::Ok);
    db::Record fresh({{QStringLiteral("subject"), db::FieldKind::Text, 256}});
    fresh.SetText(0, QStringLiteral("new"));
    // After an Insert, Read on the same rowset gives the new row's defect_id, which equals the
    // highest in the table. Delete then removes that new row.
    ASSERT_EQ(mine.Insert(fresh), hr::Ok);
    db::Record read({{QStringLiteral("defect_id"), db::FieldKind::Integer, 0}});
    ASSERT_EQ(mine.Read(read), hr::Ok);
    EXPECT_EQ(read.Integer(0), Integer("SELECT max(defect_id) FROM defectlist"));
    ASSERT_EQ(mine.Delete(), hr::Ok);
    EXPECT_EQ(Integer("SELECT count(*) FROM defectlist WHERE subject = 'new'"), 0);
}

// What a user's condition may do on the server: read, within a time limit.
TEST_F(ServerEngineTest, AConditionThatIsNoReadingIsRefusedAndChangesNothing) {
    ASSERT_EQ(session_.Execute("INSERT INTO defectlist (statusid, subject) VALUES (1, 'kept')"),
              hr::Ok);
    // The recursive condition below has no condition that stops it, so only the 500 ms limit ends
    // it.
    db::SetConditionTimeout(std::chrono::milliseconds(500));
    // Each condition fails in its own way: a syntax error, a second statement, a call that
    // advances the sequence, a recursion without end, and a parameter with no value.
    const QString conditions[] = {
        QStringLiteral("subject ="),
        QStringLiteral("1=1; DELETE FROM defectlist"),
        QStringLiteral("nextval(pg_get_serial_sequence('defectlist', 'defect_id')) > 0"),
        QStringLiteral("defect_id IN (WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                       "FROM r) SELECT i FROM r)"),
        QStringLiteral("defect_id = ?"),
    };
    // The sequence's last_value is compared again after the loop, which shows that nextval never
    // ran.
    const qint64 nextBefore = Integer("SELECT last_value FROM defectlist_defect_id_seq");
    for (const QString& condition : conditions) {
        db::Query query;
        HRESULT result = query.Open(
            session_, QStringLiteral("SELECT defect_id FROM defectlist WHERE ") + condition, {},
            {true});
        // The error may come from Open or from any later MoveNext, so the loop reads on until the
        // result is something other than hr::Ok.
        while (result == hr::Ok)
            result = query.MoveNext();
        EXPECT_EQ(result, hr::CommandTextError) << condition.toStdString();
        query.Close();
        // The session goes on working, outside any transaction.
        EXPECT_FALSE(session_.InTransaction());
        EXPECT_EQ(Integer("SELECT count(*) FROM defectlist WHERE subject = 'kept'"), 1);
    }
    EXPECT_EQ(Integer("SELECT last_value FROM defectlist_defect_id_seq"), nextBefore);
}

TEST_F(ServerEngineTest, AStreamedListLetsOtherCommandsInBetweenAndKeepsEveryRow) {
    ASSERT_EQ(session_.Execute("INSERT INTO defectlist (statusid, subject) "
                               "SELECT 1, 'row ' || i FROM generate_series(1, 500) AS i"),
              hr::Ok);
    db::Query list;
    // 'ROW %' matches the lower-case subjects because LIKE is sent as ILIKE.
    ASSERT_EQ(list.Open(session_,
                        "SELECT subject FROM defectlist WHERE subject LIKE 'ROW %' ORDER BY "
                        "defect_id",
                        {}, {true}),
              hr::Ok);
    int read = 0;
    while (read < 10 && list.MoveNext() == hr::Ok)
        ++read;
    // A write in the middle of the list goes through, outside the list's read-only reading.
    ASSERT_EQ(session_.Execute("UPDATE defectlist SET subject = 'changed' WHERE subject = 'row 1'"),
              hr::Ok);
    while (list.MoveNext() == hr::Ok)
        ++read;
    // The count stays at 500 with the update made after ten rows. The other session then sees
    // 'changed', so the update was committed.
    EXPECT_EQ(read, 500);
    db::Session other;
    ASSERT_EQ(other.Open(database_->Address()), hr::Ok);
    EXPECT_EQ(Integer(other, "SELECT count(*) FROM defectlist WHERE subject = 'changed'"), 1);
}

TEST_F(ServerEngineTest, AListCutOffByClosingTheSessionEndsInAFailureNotInItsLastRow) {
    ASSERT_EQ(session_.Execute("INSERT INTO defectlist (statusid, subject) "
                               "SELECT 1, 'row ' || i FROM generate_series(1, 5000) AS i"),
              hr::Ok);
    db::Query list;
    ASSERT_EQ(list.Open(session_, "SELECT subject FROM defectlist", {}, {true}), hr::Ok);
    ASSERT_EQ(list.MoveNext(), hr::Ok);
    session_.Close();
    HRESULT result = hr::Ok;
    int read = 1;
    while ((result = list.MoveNext()) == hr::Ok)
        ++read;
    // With the session closed in the middle of the list, the end is reported as a failure, not as
    // the end of the rows, after fewer than 5000 rows.
    EXPECT_TRUE(Failed(result));
    EXPECT_LT(read, 5000);
}

TEST_F(ServerEngineTest, MaintenanceWaitsForEveryConnectedWorkstationAndNamesThem) {
    ServerMaintenanceLock lock;
    // While session_ is open the lock is refused, and its message contains "Quillon ".
    EXPECT_FALSE(lock.Lock(database_->Address()));
    EXPECT_TRUE(lock.LockMessage().contains(QStringLiteral("Quillon ")))
        << lock.LockMessage().toStdString();
    session_.Close();
    ASSERT_TRUE(lock.Lock(database_->Address()));
    // Another process's workstation is kept out; this process's own maintenance may open it.
    db::ServerConnection::SetMaintainedHere(database_->Address(), false);
    db::Session kept;
    EXPECT_EQ(kept.Open(database_->Address()), LockedResult);
    EXPECT_FALSE(kept.IsOpen());
    db::ServerConnection::SetMaintainedHere(database_->Address(), true);
    lock.Unlock();
    EXPECT_EQ(kept.Open(database_->Address()), hr::Ok);
}

// Builds a file database holding ids 7 and 42, with 50 inserted and then deleted, so the file's
// counter has passed 50 although the highest id left is 42. It also adds stakeholder 1001.
class MigrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ServerDatabase::Available())
            GTEST_SKIP() << "no test server: run the tests through tools/test.sh";
        file_ = test::BuildNewDatabase(folder_, QStringLiteral("team.quil"), prompt_);
        db::Session session;
        ASSERT_EQ(session.Open(file_), hr::Ok);
        // Ids with gaps, and a counter beyond the highest id left.
        ASSERT_EQ(session.Execute("INSERT INTO defectlist (defect_id, statusid, subject) VALUES "
                                  "(7, 1, 'seven'), (42, 1, 'forty-two'), (50, 1, 'gone')"),
                  hr::Ok);
        ASSERT_EQ(session.Execute("DELETE FROM defectlist WHERE defect_id = 50"), hr::Ok);
        ASSERT_EQ(session.Execute("INSERT INTO stakeholder (stakeholder_id, email, displayname, "
                                  "loginname) VALUES (1001, 'anna@team', 'Anna Berg', 'anna')"),
                  hr::Ok);
    }

    test::TestFolder folder_;
    test::ScriptedPrompt prompt_;
    QString file_;
};

TEST_F(MigrationTest, EveryRowArrivesWithItsIdAndNoCounterHandsOutAnOldId) {
    ServerDatabase server(ServerDatabase::Content::Empty);
    // The file's bytes before the copy are kept to show the copy leaves the file unchanged.
    const QByteArray before = test::FileBytes(file_);
    std::vector<TableRows> copied;
    ASSERT_EQ(MigrateFileToServer(file_, server.Address(), copied), hr::Ok);
    EXPECT_EQ(test::FileBytes(file_), before);
    EXPECT_FALSE(copied.empty());

    db::Session session;
    ASSERT_EQ(session.Open(server.Address()), hr::Ok);
    const QString sql = QStringLiteral("SELECT defect_id, subject FROM defectlist ORDER BY 1");
    EXPECT_EQ(test::Rows(session, sql), test::Rows(file_, sql));
    EXPECT_EQ(test::Rows(session, "SELECT loginname FROM stakeholder WHERE stakeholder_id = 1001"),
              QStringList{QStringLiteral("anna")});
    ASSERT_EQ(session.Execute("INSERT INTO defectlist (statusid, subject) VALUES (1, 'next')"),
              hr::Ok);
    qint32 id = 0;
    ASSERT_EQ(session.LastInsertId(id), hr::Ok);
    // The server's counter follows the file's: the next id is 51, one above the deleted 50, not
    // 43.
    EXPECT_EQ(id, 51);
}

// A database created with its default tables, plus one row, must be refused with "already holds
// tables" and keep its rows as they were.
TEST_F(MigrationTest, ADatabaseThatHoldsTablesAlreadyIsRefusedAndLeftAsItWas) {
    ServerDatabase server;
    db::Session session;
    ASSERT_EQ(session.Open(server.Address()), hr::Ok);
    ASSERT_EQ(session.Execute("INSERT INTO defectlist (statusid, subject) VALUES (1, 'theirs')"),
              hr::Ok);
    const QStringList rows = test::Rows(session, "SELECT defect_id, subject FROM defectlist");
    session.Close();
    std::vector<TableRows> copied;
    EXPECT_TRUE(Failed(MigrateFileToServer(file_, server.Address(), copied)));
    const std::optional<ErrorRecord> record = TakeLastErrorRecord();
    ASSERT_TRUE(record.has_value());
    EXPECT_TRUE(record->description.contains(QStringLiteral("already holds tables")));
    ASSERT_EQ(session.Open(server.Address()), hr::Ok);
    EXPECT_EQ(test::Rows(session, "SELECT defect_id, subject FROM defectlist"), rows);
}

TEST_F(MigrationTest, AFileSomebodyHasOpenIsNotCopied) {
    ServerDatabase server(ServerDatabase::Content::Empty);
    db::Session user;
    ASSERT_EQ(user.Open(file_), hr::Ok);
    std::vector<TableRows> copied;
    // While another session has the file open, the copy fails, and the server database stays empty
    // as IsEmptyServerDatabase reports over a Presence::None connection.
    EXPECT_TRUE(Failed(MigrateFileToServer(file_, server.Address(), copied)));
    db::ServerConnection check;
    ASSERT_EQ(check.Open(server.Address(), db::ServerConnection::Presence::None), hr::Ok);
    bool empty = false;
    ASSERT_EQ(IsEmptyServerDatabase(check, empty), hr::Ok);
    EXPECT_TRUE(empty);
}

} // namespace
} // namespace quil
