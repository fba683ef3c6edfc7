/*
 * Tests WriteListExport against a small SQLite fixture. It covers file exports whose format
 * follows the path's extension, compared byte for byte with texts built by Expected, and a stream
 * overload that takes a QIODevice and an explicit format. Further tests parse an XML export of
 * control characters back, and check how a server's column types are written when a server is
 * available. They also check that failures report their type and message, leave the context trace,
 * and keep any earlier file intact: an unwritable or missing folder, a refused query, a row that
 * fails partway through, and a full device. The last two tests cover a list of several megabytes
 * and the progress callback. Each test gets a freshly opened fixture, and the trace is cleared
 * after every test.
 */
#include "export/ListExport.h"
#include "support/CaseName.h"
#include "support/EngineDatabase.h"
#include "support/QtPrinters.h"
#include "support/TestDatabase.h"

#include "base/Check.h"
#include "base/ContextTrace.h"
#include "base/Result.h"
#include "storage/AutomationDate.h"
#include "storage/DbQuery.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quil {
namespace {

// Two defects and the lookup rows they join, with every character the formats escape.
const char* const kFixture =
    "CREATE TABLE status (status_id INTEGER PRIMARY KEY, status varchar(50), sys_sortorder int);"
    "CREATE TABLE stakeholder (stakeholder_id INTEGER PRIMARY KEY, loginname varchar(50),"
    "  sys_readonly bit);"
    "CREATE TABLE defectlist (defect_id INTEGER PRIMARY KEY, statusid int, toid int,"
    "  subject varchar(255), description text, foundbuild int, opened datetime,"
    "  closed datetime);"
    "INSERT INTO status VALUES (1, 'new', 3);"
    "INSERT INTO stakeholder VALUES (7, 'anna', -1);"
    "INSERT INTO defectlist VALUES (1, 1, 7, 'Crash on \"Save\" in Gr\xC3\xB6\xC3\x9F"
    "e', 'first line' || char(13, 10) || 'second' || char(9) || 'line', 42, 45000.5, NULL);"
    "INSERT INTO defectlist VALUES (2, 1, NULL, 'a < b > c & d \\ e', NULL, NULL, 0, 45001.25);";

// Aliased sort-order and read-only columns as the list's join names them; the plain
// "sys_sortorder" has no point and stays.
const char* const kSelect =
    "SELECT defectlist.defect_id, defectlist.subject, defectlist.description,"
    " defectlist.foundbuild, defectlist.opened, defectlist.closed, Status.status,"
    " Status.sys_sortorder AS [Status.sys_sortorder], Status.sys_sortorder AS sys_sortorder,"
    " [To].loginname AS [To.loginname], [To].sys_readonly AS [To.sys_readonly]"
    " FROM defectlist LEFT JOIN status AS Status ON Status.status_id = defectlist.statusid"
    " LEFT JOIN stakeholder AS [To] ON [To].stakeholder_id = defectlist.toid";

// Appends a WHERE or ORDER BY clause to kSelect, so every test reads the same columns.
QString Query(const char* where) {
    return QString::fromUtf8(kSelect) + QString::fromUtf8(where);
}

// Every line ends in CR LF, the line ending these expectations require in all three formats.
QByteArray Lines(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    // A missing file yields a placeholder, so it can never match an expected empty text.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Defect 1's stored subject, decoded from UTF-8 so it can be joined into QString lines and encoded
// again by Lines.
QString Subject1() {
    return QString::fromUtf8("Crash on \"Save\" in Gr\xC3\xB6\xC3\x9F"
                             "e");
}

// The rows in the query's order (defect 2 first), or only header and trailer when empty.
QByteArray Expected(ExportFormat format, bool empty) {
    // Dates are expected as the text AutomationDateText makes from the stored day numbers, so the
    // comparison does not depend on that text's form.
    const QString opened1 = AutomationDateText(45000.5);
    const QString closed2 = AutomationDateText(45001.25);
    switch (format) {
    case ExportFormat::Text:
        // Nine of the eleven selected columns are written. In defect 2's row, NULLs and the opened
        // date of 0 are empty fields, and the missing login leaves the line ending in a tab.
        // Defect 1's CR LF and tab are written as backslash sequences.
        return Lines({"defect_id\tsubject\tdescription\tfoundbuild\topened\tclosed\tstatus\t"
                      "sys_sortorder\tTo.loginname"}) +
               (empty ? QByteArray()
                      : Lines({"2\ta < b > c & d \\ e\t\t\t\t" + closed2 + "\tnew\t3\t",
                               "1\t" + Subject1() + "\tfirst line\\r\\nsecond\\tline\t42\t" +
                                   opened1 + "\t\tnew\t3\tanna"}));
    case ExportFormat::Csv:
        // Every field is quoted, empty ones and numbers included, and quotes inside values are
        // doubled. Unlike Text, the tab in the description stays raw.
        return Lines({"\"defect_id\",\"subject\",\"description\",\"foundbuild\",\"opened\","
                      "\"closed\",\"status\",\"sys_sortorder\",\"To.loginname\""}) +
               (empty ? QByteArray()
                      : Lines({"\"2\",\"a < b > c & d \\ e\",\"\",\"\",\"\",\"" + closed2 +
                                   "\",\"new\",\"3\",\"\"",
                               "\"1\",\"" + QString(Subject1()).replace("\"", "\"\"") +
                                   "\",\"first line\\r\\nsecond\tline\",\"42\",\"" + opened1 +
                                   "\",\"\",\"new\",\"3\",\"anna\""}));
    case ExportFormat::Xml:
        // XML falls out of the switch to the shared code below.
        break;
    }
    // Each row becomes a record whose id attribute carries defect_id, which is not repeated as an
    // element. Empty values appear as an empty start and end tag.
    QStringList lines{"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<defectlistquery>"};
    if (!empty)
        lines << QStringList{"<record id=\"2\">",
                             "<subject>a &lt; b &gt; c &amp; d \\ e</subject>",
                             "<description></description>",
                             "<foundbuild></foundbuild>",
                             "<opened></opened>",
                             "<closed>" + closed2 + "</closed>",
                             "<status>new</status>",
                             "<sys_sortorder>3</sys_sortorder>",
                             "<To.loginname></To.loginname>",
                             "</record>",
                             "<record id=\"1\">",
                             "<subject>" + QString(Subject1()).replace("\"", "&quot;") +
                                 "</subject>",
                             "<description>first line\\r\\nsecond\tline</description>",
                             "<foundbuild>42</foundbuild>",
                             "<opened>" + opened1 + "</opened>",
                             "<closed></closed>",
                             "<status>new</status>",
                             "<sys_sortorder>3</sys_sortorder>",
                             "<To.loginname>anna</To.loginname>",
                             "</record>"};
    // The root element is closed even when the query returns no rows.
    lines << "</defectlistquery>";
    return Lines(lines);
}

// File only: the fixture is a database of SQLite's own made by hand; the server's side of the
// export runs in the defects' and the document's tests.
class ListExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own folder and a database created from kFixture.
        ASSERT_EQ(session_.Open(folder_.CreateDatabase("fixture.quil", kFixture)), hr::Ok);
    }
    // Tests that expect a trace take it themselves. Taking it again here keeps one test's trace
    // from reaching the next.
    void TearDown() override { TakeContextTrace(true); }

    // Runs the export to a file that holds an earlier export; returns what it threw.
    CHResult FailingExport(const QString& query, const QString& path) {
        // Returns the thrown result so callers can check its code. It is marked handled before
        // being returned.
        try {
            WriteListExport(session_, query, {}, path);
        } catch (CHResult& failure) {
            failure.MarkHandled();
            return failure;
        }
        ADD_FAILURE() << "the export did not fail: " << query.toStdString();
        // Returning a result instead of stopping lets the caller's own checks still run and
        // report.
        return CHResult(hr::Ok);
    }

    test::TestFolder folder_;
    db::Session session_;
};

struct FormatCase {
    std::string name;
    const char* fileName;
    ExportFormat format;
};

class ListExportFormatTest : public ListExportTest,
                             public ::testing::WithParamInterface<FormatCase> {};

TEST_P(ListExportFormatTest, WritesEveryRowByteForByte) {
    const QString path = folder_.Path(GetParam().fileName);
    // Descending order puts defect 2 first, showing that rows follow the query's order rather than
    // the key.
    WriteListExport(session_, Query(" ORDER BY defectlist.defect_id DESC"), {}, path);
    const QByteArray expected = Expected(GetParam().format, false);
    EXPECT_EQ(FileBytes(path), expected) << FileBytes(path).toStdString();
}

TEST_P(ListExportFormatTest, WritesHeaderAndTrailerOfAnEmptyList) {
    const QString path = folder_.Path(GetParam().fileName);
    // The earlier content is longer than the empty export, so a writer that overwrote the file in
    // place would leave its tail behind.
    folder_.WriteFile(GetParam().fileName, "a longer earlier export that must not shine through");
    WriteListExport(session_, Query(" WHERE 0"), {}, path);
    EXPECT_EQ(FileBytes(path), Expected(GetParam().format, true)) << FileBytes(path).toStdString();
}

// The mixed-case extensions and the name without one exercise the path-to-format choice through
// the export itself.
INSTANTIATE_TEST_SUITE_P(Formats, ListExportFormatTest,
                         ::testing::Values(FormatCase{"text", "list.txt", ExportFormat::Text},
                                           FormatCase{"noExtension", "list", ExportFormat::Text},
                                           FormatCase{"csv", "list.CsV", ExportFormat::Csv},
                                           FormatCase{"xml", "list.XML", ExportFormat::Xml}),
                         test::CaseName());

TEST_F(ListExportTest, AnXmlExportOfControlCharactersStaysWellFormed) {
    // A form feed and an escape sequence pasted into a subject, and a description with a NUL,
    // other control characters and the two non-characters.
    ASSERT_EQ(session_.Execute("INSERT INTO defectlist (defect_id, statusid, subject, "
                               "description) VALUES (3, 1, 'page' || char(12) || 'break' || "
                               "char(27) || '[0m', 'nul' || char(0) || 'and' || "
                               "char(1, 8, 11, 14, 31, 65534, 65535) || 'end')"),
              hr::Ok);
    const QString path = folder_.Path("list.xml");
    WriteListExport(session_, Query(" WHERE defectlist.defect_id=3"), {}, path);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&file);
    QStringList texts;
    // readElementText returns the decoded text. The escapes therefore appear as literal backslash
    // sequences, while entities are resolved.
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement &&
            (reader.name() == u"subject" || reader.name() == u"description"))
            texts << reader.readElementText();
    // An error here means the file is not well-formed XML.
    EXPECT_FALSE(reader.hasError())
        << reader.errorString().toStdString() << " in line " << reader.lineNumber();
    EXPECT_EQ(texts, (QStringList{"page\\x0Cbreak\\x1B[0m",
                                  "nul\\x00and\\x01\\x08\\x0B\\x0E\\x1F\\uFFFE\\uFFFFend"}));
}

// The server's own types as the export writes them: a truth value as 1 or 0, a number in the
// shortest text that reads back as its value, a double (the server's dates) as a date, and a
// text with a byte order mark at its start without it, as the program reads every text.
TEST(ListExportOnServer, WritesTheServersTypesAsTheProgramReadsThem) {
    QUILLON_SKIP_WITHOUT_SERVER(test::Engine::Server);
    test::ServerDatabase server(test::ServerDatabase::Content::Empty);
    db::Session session;
    ASSERT_EQ(session.Open(server.Address()), hr::Ok);
    // The stream overload with an explicit format, so nothing is written to disk.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteListExport(session,
                    "SELECT 7::int2 AS small, -9223372036854775807::int8 AS big, true AS yes,"
                    " false AS no, 0.5::float4 AS half, 12.50::numeric AS price,"
                    " 45000.5::float8 AS opened, 0::float8 AS closed, NULL::float8 AS fixed,"
                    " chr(65279) || 'marked \"x\"' || chr(10) AS subject, ''::text AS empty,"
                    " NULL::text AS nothing, '2026-12-16'::date AS day",
                    {}, buffer, ExportFormat::Csv);
    // int2 and int8 are written as decimals, booleans as 1 and 0, 0.5 from float4 as 0.5, and
    // 12.50 from numeric as 12.5. A float8 of 45000.5 becomes a date, while 0 and NULL give empty
    // fields. The leading byte order mark is dropped, quotes are doubled, and the LF becomes "\n".
    // Empty and NULL text are both empty, and a date value is written as given.
    EXPECT_EQ(buffer.data(),
              "\"small\",\"big\",\"yes\",\"no\",\"half\",\"price\",\"opened\",\"closed\",\"fixed\","
              "\"subject\",\"empty\",\"nothing\",\"day\"\r\n"
              "\"7\",\"-9223372036854775807\",\"1\",\"0\",\"0.5\",\"12.5\",\"" +
                  AutomationDateText(45000.5).toUtf8() +
                  "\",\"\",\"\",\"marked \"\"x\"\"\\n\",\"\",\"\",\"2026-12-16\"\r\n");
}

// Takes from this thread the power to write where permissions forbid it, so that a test run
// by root meets a read-only folder as a user does.
class ScopedWithoutOverride {
public:
    // The constructor drops the override and the destructor raises it again, so the drop lasts
    // only for the scope.
    ScopedWithoutOverride() { Set(false); }
    ~ScopedWithoutOverride() { Set(true); }
    ScopedWithoutOverride(const ScopedWithoutOverride&) = delete;
    ScopedWithoutOverride& operator=(const ScopedWithoutOverride&) = delete;

private:
    // If the capabilities cannot be read, the sets are left as they are. Raising adds the bit back
    // only where the permitted set holds it, so a thread that never had the override does not gain
    // it.
    static void Set(bool raised) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        if (syscall(SYS_capget, &header, data) != 0)
            return;
        // CAP_DAC_OVERRIDE is below 32, so its bit is in the first 32-bit word, data[0].
        constexpr unsigned kOverride = 1u << CAP_DAC_OVERRIDE;
        data[0].effective = raised ? data[0].effective | (data[0].permitted & kOverride)
                                   : data[0].effective & ~kOverride;
        // The result is not checked. The test instead probes the folder to see whether writing
        // still works.
        syscall(SYS_capset, &header, data);
    }
};

TEST_F(ListExportTest, AFolderThatCannotBeWrittenFailsToOpenAndKeepsTheFile) {
    ASSERT_TRUE(QDir().mkpath(folder_.Path("shared")));
    folder_.WriteFile("shared/list.csv", "previous export");
    const QString folder = folder_.Path("shared");
    // With only read and execute permission for the owner, no file can be created or replaced in
    // the folder.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    {
        ScopedWithoutOverride unprivileged;
        QFile probe(folder + "/probe");
        // If a file can still be created here, the export could not fail as the test needs it to.
        // The probe is removed, permissions are restored, and the test is skipped.
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            GTEST_SKIP() << "this system lets the test write into a read-only folder";
        }
        try {
            WriteListExport(session_, Query(""), {}, folder + "/list.csv");
            ADD_FAILURE() << "the export did not fail";
        } catch (const check::assertion_failed& failure) {
            // An open that fails is reported as check::assertion_failed carrying this message.
            EXPECT_STREQ(failure.what(), "Could not open output file!");
        }
    }
    // Write permission comes back before the checks, so the folder can be changed again
    // afterwards.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(TakeContextTrace(true), "Exporting database table\n ");
    EXPECT_EQ(FileBytes(folder + "/list.csv"), "previous export");
    // Only the earlier export is in the folder, so no new or temporary file was left behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"list.csv"});
}

TEST_F(ListExportTest, AMissingFolderFailsToOpen) {
    try {
        // A folder that does not exist fails with the same message as one that cannot be written.
        WriteListExport(session_, Query(""), {}, folder_.Path("missing/list.txt"));
        ADD_FAILURE() << "the export did not fail";
    } catch (const check::assertion_failed& failure) {
        EXPECT_STREQ(failure.what(), "Could not open output file!");
    }
}

TEST_F(ListExportTest, ARefusedQueryKeepsTheExistingFileAndTheRows) {
    const QString path = folder_.Path("list.xml");
    for (const char* query :
         {"SELEC defect_id FROM defectlist", "SELECT defect_id FROM nowhere",
          "SELECT defect_id FROM defectlist; DELETE FROM defectlist", "DELETE FROM defectlist",
          "SELECT defect_id FROM defectlist WHERE (SELECT count(*) FROM pragma_table_info("
          "'defectlist')) > 0"}) {
        // The earlier file is written again on every pass, so each query is checked against it.
        folder_.WriteFile("list.xml", "previous export");
        EXPECT_EQ(FailingExport(QString::fromUtf8(query), path).RawValue(), hr::CommandTextError)
            << query;
        EXPECT_EQ(TakeContextTrace(true), "Exporting database table\n ") << query;
        EXPECT_EQ(FileBytes(path), "previous export") << query;
        EXPECT_EQ(QDir(folder_.Path("")).entryList({"list*"}, QDir::Files), QStringList{"list.xml"})
            << "no temporary file stays behind";
    }
    // The count is still 2, which shows that neither DELETE ran.
    qint64 rows = 0;
    ASSERT_EQ(db::QueryInteger(session_, "SELECT count(*) FROM defectlist", rows), hr::Ok);
    EXPECT_EQ(rows, 2);
}

TEST_F(ListExportTest, AFailedMoveBetweenRowsIsAFailureNotAShortList) {
    // The second row cannot be computed: its subject is no JSON text.
    const QString query = QStringLiteral(
        "SELECT defect_id, CASE WHEN defect_id = 2 THEN json(subject) ELSE subject END AS subject"
        " FROM defectlist ORDER BY defect_id");
    const QString path = folder_.Path("list.txt");
    folder_.WriteFile("list.txt", "previous export");
    // json() fails only on defect 2, so the failure comes after the first row has been read. The
    // earlier file must still be whole.
    EXPECT_TRUE(FailingExport(query, path).IsFailure());
    EXPECT_EQ(FileBytes(path), "previous export");

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_THROW(WriteListExport(session_, query, {}, buffer, ExportFormat::Text), CHResult);
    // Unlike a file, a stream is not rolled back: the header and defect 1 stay in it.
    EXPECT_EQ(buffer.data(), Lines({"defect_id\tsubject", "1\t" + Subject1()}))
        << "a stream keeps what was written before the failure";
}

TEST_F(ListExportTest, AFailedWriteIsReported) {
    // On /dev/full the open succeeds but every write fails for lack of space.
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "no /dev/full here";
    try {
        WriteListExport(session_, Query(""), {}, full, ExportFormat::Xml);
        ADD_FAILURE() << "the export did not fail";
    } catch (const check::abort_on& failure) {
        // A failed write is reported as check::abort_on, a different type from a failed open.
        EXPECT_STREQ(failure.what(), "Writing output file failed!");
    }
    EXPECT_EQ(TakeContextTrace(true), "Exporting database table\n ");
}

// Several megabytes, so that the writer's buffer is written several times.
TEST_F(ListExportTest, ALongListIsWrittenWholeToAFileAndToAStream) {
    // Each row's text holds two quotes to double and an LF to escape, followed by 60 "x"
    // characters from printf.
    const QString query = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000)"
        " SELECT i, 'row \"' || i || '\"' || char(10) || printf('%.60c', 'x') AS text FROM n");
    QByteArray expected = "\"i\",\"text\"\r\n";
    for (int i = 1; i <= 40000; ++i)
        expected += "\"" + QByteArray::number(i) + "\",\"row \"\"" + QByteArray::number(i) +
                    "\"\"\\n" + QByteArray(60, 'x') + "\"\r\n";
    // 3 << 20 is 3,145,728 bytes. This makes sure the list is large enough to fill the writer's
    // buffer several times.
    ASSERT_GT(expected.size(), 3 << 20);

    const QString path = folder_.Path("long.csv");
    WriteListExport(session_, query, {}, path);
    EXPECT_TRUE(FileBytes(path) == expected) << "the file differs";
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteListExport(session_, query, {}, buffer, ExportFormat::Csv);
    EXPECT_TRUE(buffer.data() == expected) << "the stream differs";
}

TEST_F(ListExportTest, TellsTheProgressEveryHundredRowsAndAtTheEnd) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    std::vector<qint64> told;
    WriteListExport(session_,
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250)"
                    " SELECT i FROM n",
                    {}, buffer, ExportFormat::Csv, [&](qint64 rows) { told.push_back(rows); });
    // With 250 rows, the callback gets 100 and 200 from the running count, then 250 once at the
    // end.
    EXPECT_EQ(told, (std::vector<qint64>{100, 200, 250}));
    // 251 line endings: the header plus 250 rows.
    EXPECT_EQ(buffer.data().count("\r\n"), 251);
    EXPECT_TRUE(buffer.data().endsWith("\"249\"\r\n\"250\"\r\n"));
}

} // namespace
} // namespace quil
