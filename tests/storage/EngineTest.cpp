/*
 * Exercises the file engine's session, query, record and table-rowset layer against a small people
 * table that kPeople builds in a fresh folder for each test. Queries read rows into Records whose
 * fields carry a kind, a byte buffer for text, a length and a status. Session runs statements and
 * transactions and returns result codes, and a failure leaves an error record that
 * TakeLastErrorRecord collects. Further tests check that files holding no usable database fail to
 * open, and that creating and compacting never replace another file's content.
 */
#include "base/ErrorRecord.h"
#include "storage/DbFiles.h"
#include "storage/DbQuery.h"
#include "storage/DbTableRowset.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace quil {
namespace {

using db::FieldKind;
using db::FieldStatus;
using db::Query;
using db::Record;
using db::Session;
using db::TableRowset;

// Two rows result: anna with id 1, rank 2 and a seen value, and tom with id 2, rank 1 and seen
// NULL. The tests below rely on these ids and ranks.
const char* kPeople = "CREATE TABLE people (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                      "name varchar(20) NOT NULL, rank int, seen datetime);"
                      "INSERT INTO people (name, rank, seen) VALUES ('anna', 2, 45000.5);"
                      "INSERT INTO people (name, rank, seen) VALUES ('tom', 1, NULL);";

// The fields follow the column order id, name, rank, seen. nameBuffer counts the terminating zero,
// so the default 21 is one more than the 20 of varchar(20).
Record PersonRecord(int nameBuffer = 21) {
    return Record({{"id", FieldKind::Integer},
                   {"name", FieldKind::Text, nameBuffer},
                   {"rank", FieldKind::Integer},
                   {"seen", FieldKind::Real}});
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = folder_.CreateDatabase("team.quil", kPeople);
        ASSERT_EQ(session_.Open(path_), hr::Ok);
    }

    test::TestFolder folder_;
    QString path_;
    Session session_;
};

// The parameter 1 makes rank>=1 match both rows. MoveNext returns EndOfRowset after the last row,
// and Succeeded counts that as success, so Succeeded alone cannot tell the end of the rows from a
// row.
TEST_F(EngineTest, QueryReadsTypedFieldsWithStatusAndEndsWithSuccessCode) {
    Query query;
    ASSERT_EQ(query.Open(session_,
                         "SELECT id, name, rank, seen FROM people WHERE rank>=? ORDER BY id", {1}),
              hr::Ok);
    Record record = PersonRecord();
    ASSERT_EQ(query.MoveNext(), hr::Ok);
    ASSERT_EQ(query.Read(record), hr::Ok);
    EXPECT_EQ(record.Text(1), "anna");
    // length is the number of bytes read: four for anna.
    EXPECT_EQ(record.At(1).length, 4);
    EXPECT_DOUBLE_EQ(record.Real(3), 45000.5);
    ASSERT_EQ(query.MoveNext(), hr::Ok);
    ASSERT_EQ(query.Read(record), hr::Ok);
    EXPECT_EQ(record.Text(1), "tom");
    // tom's NULL seen shows in the field status rather than in a value.
    EXPECT_EQ(record.At(3).status, FieldStatus::IsNull);
    EXPECT_EQ(query.MoveNext(), hr::EndOfRowset);
    EXPECT_TRUE(Succeeded(hr::EndOfRowset));
}

// Readers of the raw values tell a NULL from an empty text and a real from a text by the type,
// which always says what Value gives.
TEST_F(EngineTest, EachValueTellsItsType) {
    // Row 2 is tom, so seen is NULL and rank is 1. The CAST gives Real although 3 is whole, and
    // the blob literal is reported as Text.
    Query query;
    ASSERT_EQ(query.Open(session_, "SELECT 42, 0.5, CAST(3 AS REAL), 'x', '', X'00ff', NULL, "
                                   "seen, rank FROM people WHERE id = 2"),
              hr::Ok);
    ASSERT_EQ(query.MoveNext(), hr::Ok);
    using db::ValueType;
    // Type and Value agree column by column: Integer goes with LongLong, Real with Double, Text
    // with QString, and Null with an invalid variant.
    const ValueType expected[] = {ValueType::Integer, ValueType::Real, ValueType::Real,
                                  ValueType::Text,    ValueType::Text, ValueType::Text,
                                  ValueType::Null,    ValueType::Null, ValueType::Integer};
    const QMetaType::Type variants[] = {
        QMetaType::LongLong,    QMetaType::Double,      QMetaType::Double,
        QMetaType::QString,     QMetaType::QString,     QMetaType::QString,
        QMetaType::UnknownType, QMetaType::UnknownType, QMetaType::LongLong};
    // Checking the count first keeps the loop from reading past the end of the two arrays.
    ASSERT_EQ(query.ColumnCount(), int(std::size(expected)));
    for (int column = 0; column < query.ColumnCount(); ++column) {
        EXPECT_EQ(query.Type(column), expected[column]) << "column " << column;
        EXPECT_EQ(query.Value(column).typeId(), variants[column]) << "column " << column;
    }
}

// The UTF-8 text ännaberg does not fit a five-byte buffer. Read keeps only whole characters, marks
// the field Truncated and still returns Ok.
TEST_F(EngineTest, TextLongerThanItsBufferIsCutAndMarked) {
    ASSERT_EQ(session_.Execute("UPDATE people SET name=? WHERE id=1", {QString("ännaberg")}),
              hr::Ok);
    Query query;
    ASSERT_EQ(query.Open(session_, "SELECT id, name, rank, seen FROM people WHERE id=1"), hr::Ok);
    ASSERT_EQ(query.MoveNext(), hr::Ok);
    Record record = PersonRecord(5); // four bytes and the terminating zero
    ASSERT_EQ(query.Read(record), hr::Ok);
    // "ä" takes two bytes, so the cut falls after "änn".
    EXPECT_EQ(record.Text(1), QString("änn"));
    EXPECT_EQ(record.At(1).status, FieldStatus::Truncated);
    // Four bytes are kept: two for ä and one for each n.
    EXPECT_EQ(record.At(1).length, 4);
}

// A syntax error, an unknown table and a text with two statements each give CommandTextError. A
// duplicate primary key and a NULL in a NOT NULL column give IntegrityViolation.
TEST_F(EngineTest, ResultCodesTellTheCasesApart) {
    struct Case {
        const char* sql;
        HRESULT expected;
    };
    const Case cases[] = {
        {"SELEC nonsense", hr::CommandTextError},
        {"SELECT * FROM missing_table", hr::CommandTextError},
        {"UPDATE people SET rank=1; DELETE FROM people", hr::CommandTextError},
        {"INSERT INTO people (id, name) VALUES (1, 'again')", hr::IntegrityViolation},
        {"INSERT INTO people (name) VALUES (NULL)", hr::IntegrityViolation},
    };
    for (const Case& c : cases) {
        // Clearing first ensures that the record found afterwards comes from this statement.
        ClearLastErrorRecord();
        EXPECT_EQ(session_.Execute(c.sql), c.expected) << c.sql;
        const auto record = TakeLastErrorRecord();
        ASSERT_TRUE(record.has_value()) << c.sql;
        EXPECT_FALSE(record->description.isEmpty());
    }
    qint64 count = 0;
    // The count is still 2: the two-statement text ran neither part, and the rejected inserts
    // added nothing.
    ASSERT_EQ(db::QueryInteger(session_, "SELECT count(*) FROM people", count), hr::Ok);
    EXPECT_EQ(count, 2) << "a rejected second statement must not run the first either";
}

// With readOnly set, Open rejects a write, and also a text that adds a write after a read.
TEST_F(EngineTest, ReadOnlyQueryRefusesAnythingButReading) {
    Query query;
    Query::Options readOnly;
    readOnly.readOnly = true;
    EXPECT_EQ(query.Open(session_, "SELECT name FROM people WHERE rank=1", {}, readOnly), hr::Ok);
    EXPECT_EQ(query.Open(session_, "DELETE FROM people", {}, readOnly), hr::CommandTextError);
    EXPECT_EQ(query.Open(session_, "SELECT name FROM people; DELETE FROM people", {}, readOnly),
              hr::CommandTextError);
    // The restriction ends with the query: ordinary statements work again.
    EXPECT_EQ(session_.Execute("UPDATE people SET rank=3 WHERE id=2"), hr::Ok);
}

// The rowset walks people in id order, and SetData writes rank 7 to anna. Insert adds eva, whose
// id 3 comes from the AUTOINCREMENT counter after ids 1 and 2, and leaves the rowset on the new
// row. The bookmark then leads back to anna; deleting her and moving next lands on tom, leaving
// tom:1 and eva:5.
TEST_F(EngineTest, TableRowsetUpdatesInsertsDeletesAndReturnsToBookmarks) {
    TableRowset rows;
    ASSERT_EQ(rows.Open(session_, "people", {"id", "name", "rank", "seen"}, "ORDER BY id"), hr::Ok);
    ASSERT_EQ(rows.MoveFirst(), hr::Ok);
    const TableRowset::Bookmark first = rows.GetBookmark();
    Record record = PersonRecord();
    ASSERT_EQ(rows.Read(record), hr::Ok);
    record.SetInteger(2, 7);
    ASSERT_EQ(rows.SetData(record), hr::Ok);

    // A record for Insert may name only some columns; id is not given here and comes from the
    // counter.
    Record added({{"name", FieldKind::Text, 21}, {"rank", FieldKind::Integer}});
    added.SetText(0, "eva");
    added.SetInteger(1, 5);
    ASSERT_EQ(rows.Insert(added), hr::Ok);
    qint32 newId = 0;
    ASSERT_EQ(session_.LastInsertId(newId), hr::Ok);
    EXPECT_EQ(newId, 3);
    ASSERT_EQ(rows.Read(record), hr::Ok);
    EXPECT_EQ(record.Integer(0), 3) << "the inserted row is read back with its counter";

    ASSERT_EQ(rows.MoveToBookmark(first), hr::Ok);
    ASSERT_EQ(rows.Delete(), hr::Ok);
    ASSERT_EQ(rows.MoveNext(), hr::Ok);
    ASSERT_EQ(rows.Read(record), hr::Ok);
    EXPECT_EQ(record.Text(1), "tom") << "after a delete the next row is the successor";

    Query check;
    ASSERT_EQ(check.Open(session_, "SELECT group_concat(name || ':' || rank) FROM people"), hr::Ok);
    ASSERT_EQ(check.MoveNext(), hr::Ok);
    EXPECT_EQ(check.Value(0).toString(), "tom:1,eva:5");
}

// A second session changes the row after mine has moved onto it. Even with a Read in between,
// SetData refuses with RowChangedByOtherUser, and the other session's rank 9 stays.
TEST_F(EngineTest, UpdateOfARowChangedMeanwhileIsRefused) {
    TableRowset mine;
    ASSERT_EQ(mine.Open(session_, "people", {"id", "name", "rank", "seen"}, "WHERE id=1"), hr::Ok);
    ASSERT_EQ(mine.MoveFirst(), hr::Ok);

    Session other;
    ASSERT_EQ(other.Open(path_), hr::Ok);
    ASSERT_EQ(other.Execute("UPDATE people SET rank=9 WHERE id=1"), hr::Ok);

    Record record = PersonRecord();
    ASSERT_EQ(mine.Read(record), hr::Ok);
    record.SetText(1, "overwritten");
    EXPECT_EQ(mine.SetData(record), hr::RowChangedByOtherUser);

    qint64 rank = 0;
    ASSERT_EQ(db::QueryInteger(session_, "SELECT rank FROM people WHERE id=1", rank), hr::Ok);
    EXPECT_EQ(rank, 9) << "the other user's change must survive";
}

// Abort undoes the delete of both rows. A commit is seen by a second session on the same file,
// which finds one row of the two left.
TEST_F(EngineTest, TransactionsCommitAndAbort) {
    ASSERT_EQ(session_.BeginTransaction(), hr::Ok);
    EXPECT_TRUE(session_.InTransaction());
    ASSERT_EQ(session_.Execute("DELETE FROM people"), hr::Ok);
    session_.Abort();
    EXPECT_FALSE(session_.InTransaction());
    qint64 count = 0;
    ASSERT_EQ(db::QueryInteger(session_, "SELECT count(*) FROM people", count), hr::Ok);
    EXPECT_EQ(count, 2);

    ASSERT_EQ(session_.BeginTransaction(), hr::Ok);
    ASSERT_EQ(session_.Execute("DELETE FROM people WHERE id=2"), hr::Ok);
    ASSERT_EQ(session_.Commit(), hr::Ok);
    Session other;
    ASSERT_EQ(other.Open(path_), hr::Ok);
    ASSERT_EQ(db::QueryInteger(other, "SELECT count(*) FROM people", count), hr::Ok);
    EXPECT_EQ(count, 1);
}

// A database file is just data: a statement cannot rewrite its schema behind the engine, and
// the schema is not trusted to run functions with side effects.
TEST_F(EngineTest, AFileIsOpenedDefensivelyWithoutTrustInItsSchema) {
    EXPECT_EQ(session_.Execute("PRAGMA writable_schema=ON"), hr::Ok);
    EXPECT_TRUE(Failed(session_.Execute(
        "UPDATE sqlite_master SET sql = replace(sql, 'rank', 'level') WHERE name = 'people'")));
    // Starting from -1 shows that the query really set the value.
    qint64 trusted = -1;
    ASSERT_EQ(db::QueryInteger(session_, "PRAGMA trusted_schema", trusted), hr::Ok);
    EXPECT_EQ(trusted, 0);
}

// A missing file, a text file, a database in WAL journal mode and a folder each fail to open,
// leave the session closed and leave an error record. Opening the missing file creates no lock
// file beside it.
TEST(EngineOpenTest, FilesThatAreNoUsableDatabaseFailToOpen) {
    test::TestFolder folder;
    folder.WriteFile("notes.quil", "this is a plain text file, not a database at all\n");
    const QString wal =
        folder.CreateDatabase("wal.quil", "PRAGMA journal_mode=WAL; CREATE TABLE t(x)");
    QDir().mkdir(folder.Path("folder.quil"));
    const QString cases[] = {folder.Path("missing.quil"), folder.Path("notes.quil"), wal,
                             folder.Path("folder.quil")};
    for (const QString& path : cases) {
        Session session;
        EXPECT_TRUE(Failed(session.Open(path))) << path.toStdString();
        EXPECT_FALSE(session.IsOpen());
        EXPECT_TRUE(TakeLastErrorRecord().has_value()) << path.toStdString();
    }
    EXPECT_FALSE(QFile::exists(folder.Path("#missing.quil.lock")))
        << "no lock file for a database that does not exist";
}

// CreateDatabaseFile refuses an existing path with DataSourceExists. CompactDatabaseInto fails on
// a target that holds content and leaves that content byte for byte. Once the target is emptied,
// the same call succeeds and gives a copy with both rows.
TEST(EngineFilesTest, CreatingRefusesAnExistingFileAndCompactingCopiesTheData) {
    test::TestFolder folder;
    const QString existing = folder.CreateDatabase("old.quil", kPeople);
    EXPECT_EQ(db::CreateDatabaseFile(existing), hr::DataSourceExists);

    const QString fresh = folder.Path("new.quil");
    ASSERT_EQ(db::CreateDatabaseFile(fresh), hr::Ok);
    Session session;
    EXPECT_EQ(session.Open(fresh), hr::Ok) << "a new file opens as an empty database";

    // The copy goes only into a new or empty file: what another file holds is never replaced.
    const QString compacted = folder.Path("compacted.quil");
    folder.WriteFile("compacted.quil", "somebody's content");
    EXPECT_TRUE(Failed(db::CompactDatabaseInto(existing, compacted)));
    EXPECT_TRUE(TakeLastErrorRecord().has_value());
    {
        QFile kept(compacted);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "somebody's content");
    }
    // An empty file is accepted like a new one, so the same target now takes the copy.
    folder.WriteFile("compacted.quil", QByteArray());
    ASSERT_EQ(db::CompactDatabaseInto(existing, compacted), hr::Ok);
    Session copy;
    ASSERT_EQ(copy.Open(compacted), hr::Ok);
    qint64 count = 0;
    ASSERT_EQ(db::QueryInteger(copy, "SELECT count(*) FROM people", count), hr::Ok);
    EXPECT_EQ(count, 2);
}

} // namespace
} // namespace quil
