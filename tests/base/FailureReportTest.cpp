/*
 * Tests the code that builds and shows failure reports. It covers the quoted error report with its
 * context trace, the failure box, the database failure text built from the engine's last error
 * record or the result code, the report for an unchecked engine result, and the dump file in a
 * private temporary folder. Contexts are produced by throwing through nested context guards, which
 * leaves the trace filled as a real failure would. Each call that shows or writes contexts is
 * checked for whether it empties the trace, because that decides whether a later box repeats them.
 */
#include "base/FailureReport.h"
#include "base/ContextTrace.h"
#include "base/ErrorRecord.h"
#include "base/PrivateFiles.h"
#include "base/UserPrompt.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompt.h"
#include "support/TempFolder.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace quil {
namespace {

using test::ScriptedPrompt;

// Throws while both guards are open, so unwinding leaves outer and then inner in the trace.
void FailInside(const char* outer, const char* inner) {
    ContextGuard outerContext(outer);
    ContextGuard innerContext(inner);
    throw std::runtime_error("failure");
}

// Leaves two recorded contexts behind, as a failure that passed through two operations does.
void RecordTwoContexts() {
    // The exception itself is dropped; only the contexts it left behind are used.
    try {
        FailInside("Saving record", "GetDataConnection");
    } catch (const std::runtime_error&) {
    }
}

QString ReadUtf8(const QString& path) {
    QFile file(path);
    // An unreadable or missing file gives an empty string, so content checks fail plainly.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

class FailureReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ContextTrace::Instance().Clear();
        // The trace and the last engine record are process-wide, so both are reset before and
        // after each test.
        ClearLastErrorRecord();
    }
    void TearDown() override {
        ContextTrace::Instance().Clear();
        ClearLastErrorRecord();
    }
    ScriptedPrompt prompt;
};

TEST_F(FailureReportTest, ErrorReportQuotesTheMessageAndListsTheContexts) {
    RecordTwoContexts();
    // The message is quoted on the first line. Each later context is indented by one space, and
    // the block ends with a lone space.
    EXPECT_EQ(FormatErrorReport("no item selected").toStdString(),
              "the error is \"no item selected\"\nSaving record\n GetDataConnection\n ");
    EXPECT_TRUE(TakeContextTrace(false).isEmpty()) << "the report empties the trace";
}

TEST_F(FailureReportTest, ErrorReportWithoutContextsEndsAfterTheErrorLine) {
    // With an empty trace nothing follows the error line's newline.
    EXPECT_EQ(FormatErrorReport("disk full").toStdString(), "the error is \"disk full\"\n");
}

TEST_F(FailureReportTest, FailureBoxShowsTheReportWithTheCallersStyle) {
    RecordTwoContexts();
    prompt.AnswerMessage(answer::Ok);
    const unsigned style = mb::SetForeground | mb::IconError;
    // Returns the queued answer and keeps the caller's style unchanged. The text is "Operation
    // failed - " followed by the error report, which again empties the trace.
    EXPECT_EQ(ShowFailureBox("database lock failed", style), answer::Ok);

    ASSERT_EQ(prompt.Log().size(), 1u);
    EXPECT_EQ(prompt.Log()[0].text.toStdString(),
              "Operation failed - \nthe error is \"database lock failed\"\n"
              "Saving record\n GetDataConnection\n ");
    EXPECT_EQ(prompt.Log()[0].style, style);
    EXPECT_TRUE(TakeContextTrace(false).isEmpty());
}

// A database failure says first, in plain words, what the engine said (naming the engine) or
// what the result means, then the caller's text; the record dump with its codes is kept for
// the box's details.
struct DbFailureCase {
    const char* name;
    friend void PrintTo(const DbFailureCase& c, std::ostream* out) { *out << c.name; }
    // nullopt leaves no last error record, so the fallback texts are tested.
    std::optional<ErrorRecord> record;
    HRESULT result;
    const char* callerText;
    std::string text;
    std::string details;
};

class DbFailureTextTest : public FailureReportTest,
                          public ::testing::WithParamInterface<DbFailureCase> {};

TEST_P(DbFailureTextTest, ShowsWhatHappenedFirstAndKeepsTheDumpAsDetails) {
    const DbFailureCase& c = GetParam();
    if (c.record)
        SetLastErrorRecord(*c.record);
    // No is queued and must come back from ReportDbFailure, so the box's answer reaches the
    // caller.
    prompt.AnswerMessage(answer::No);
    EXPECT_EQ(ReportDbFailure(c.result, c.callerText), answer::No);

    ASSERT_EQ(prompt.Log().size(), 1u);
    EXPECT_EQ(prompt.Log()[0].text.toStdString(), c.text);
    EXPECT_EQ(prompt.Log()[0].details.toStdString(), c.details);
    EXPECT_EQ(prompt.Log()[0].style & mb::ButtonMask, mb::YesNo);
    EXPECT_FALSE(prompt.Log()[0].text.contains("OLE DB"));
    EXPECT_FALSE(prompt.Log()[0].details.contains("OLE DB"));
}

// An SQLite source is shown as the database file, a PostgreSQL source as the database server, and
// the program's own source as its text alone. The caller's text follows after a blank line, or
// nothing follows when it is empty. Without a record, a failing result is explained by its meaning
// and the details note the missing record; with neither, a fixed sentence is shown. The details
// list each record's row, source, description, code and identifier.
INSTANTIATE_TEST_SUITE_P(
    Engines, DbFailureTextTest,
    ::testing::Values(
        DbFailureCase{
            "FileEngine",
            ErrorRecord{"SQLite", "near \"SELEC\": syntax error [SELEC 1]", "", 1, "{SQLite}"},
            hr::CommandTextError, "exception raised:\r\nLoading list\n ",
            "The database file reported: near \"SELEC\": syntax error [SELEC 1]\n\n"
            "exception raised:\r\nLoading list\n ",
            "Database error record dump for hr = 0x80040e14\n"
            "Row #:    0 Source: \"SQLite\" Description: \"near \"SELEC\": syntax error "
            "[SELEC 1]\" Code:    1 Identifier: {SQLite}\n"
            "Database error record dump end\n"},
        DbFailureCase{"ServerEngine",
                      ErrorRecord{"PostgreSQL", "ERROR:  relation \"defects\" does not exist", "",
                                  0, "{PostgreSQL}42P01"},
                      hr::Fail, "",
                      "The database server reported: ERROR:  relation \"defects\" does not exist",
                      "Database error record dump for hr = 0x80004005\n"
                      "Row #:    0 Source: \"PostgreSQL\" Description: \"ERROR:  relation "
                      "\"defects\" does not exist\" Code:    0 Identifier: {PostgreSQL}42P01\n"
                      "Database error record dump end\n"},
        DbFailureCase{"OwnText",
                      ErrorRecord{"Quillon", "The compacted file is damaged: page 3", "", 0, ""},
                      hr::Fail, "COMMIT", "The compacted file is damaged: page 3\n\nCOMMIT",
                      "Database error record dump for hr = 0x80004005\n"
                      "Row #:    0 Source: \"Quillon\" Description: \"The compacted file is "
                      "damaged: page 3\" Code:    0 Identifier: \n"
                      "Database error record dump end\n"},
        DbFailureCase{"NoRecordForAFailedResult", std::nullopt, hr::IntegrityViolation, "",
                      "The change would break a rule of the database.",
                      "Database error record dump for hr = 0x80040e2f\n"
                      "No database error record found: hr = 0x80004005\n"},
        DbFailureCase{"NoRecordAndNoResult", std::nullopt, hr::Ok, "while saving",
                      "The database operation failed without a message from the database.\n\n"
                      "while saving",
                      "No database error record found: hr = 0x80004005\n"}),
    test::CaseName());

TEST_F(FailureReportTest, DbFailureTakesTheEngineErrorRecordOnce) {
    SetLastErrorRecord({"SQLite", "database is locked", "", 5, "{SQLite}"});
    prompt.AnswerMessage(answer::Yes);
    prompt.AnswerMessage(answer::Yes);

    ReportDbFailure(hr::Fail, "Saving record\n ");
    // The first call consumes the record, so this one, with no caller text, gets the fixed
    // sentence with nothing appended.
    ReportDbFailure(hr::Fail);

    const QStringList texts = prompt.MessageTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0].toStdString(),
              "The database file reported: database is locked\n\nSaving record\n ");
    EXPECT_EQ(texts[1].toStdString(),
              "The database operation failed without a message from the database.")
        << "a record belongs to one failure and is not reported twice";
}

// An engine result nobody checked: the dump file and the failure box say what the engine
// said; the result code and the record dump are the details of both.
TEST_F(FailureReportTest, UncheckedResultIsReportedInTheEnginesWords) {
    test::ScopedTempFolder temp;
    ASSERT_TRUE(temp.IsInEffect());
    RecordTwoContexts();
    SetLastErrorRecord(
        {"PostgreSQL", "server closed the connection unexpectedly", "", 0, "{PostgreSQL}08006"});
    prompt.AnswerMessage(answer::Ok);
    // Shows one box in the caller's style, quoting the engine's words as the error, followed by
    // the two contexts. It also writes a dump with the same Error line.
    ReportUncheckedDbResult(hr::Fail, mb::IconError);

    // The CHResult code line comes first, then the record dump; the box details and the dump body
    // share this text.
    const std::string details =
        "Exception caught: CHResult error code: 80004005\n"
        "Database error record dump for hr = 0x80004005\n"
        "Row #:    0 Source: \"PostgreSQL\" Description: \"server closed the connection "
        "unexpectedly\" Code:    0 Identifier: {PostgreSQL}08006\n"
        "Database error record dump end\n";
    const auto boxes = prompt.Asks(ScriptedPrompt::Kind::Message);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.toStdString(),
              "Operation failed - \nthe error is \"The database server reported: server closed "
              "the connection unexpectedly\"\nSaving record\n GetDataConnection\n ");
    EXPECT_EQ(boxes[0].details.toStdString(), details);
    EXPECT_EQ(boxes[0].style, mb::IconError);

    const QString dump = ReadUtf8(DumpFilePath());
    EXPECT_TRUE(dump.contains(QString::fromStdString(
        "\nError: The database server reported: server closed the connection unexpectedly\n" +
        details + "Context:\nSaving record\n GetDataConnection\n \n___")))
        << dump.toStdString();
}

// The dump file's fixed lines, in order, between the leading rule and the failure details.
QStringList ExpectedHeader(bool crashAdvice) {
    // English lines, then the same lines in German. The optional crash advice follows each opening
    // sentence, then a blank line and the support-address line. Dashed rules open and close the
    // block.
    const QString address = SupportMailAddress();
    QStringList lines;
    lines << "------------------------------------------------"
          << "Quillon encountered an error. The error message will be shown below this window. "
             "Please leave this window open until you have confirmed the error message.";
    if (crashAdvice)
        lines << "Please confirm the Quillon error message box and wait until Quillon has closed. "
                 "Then start the windows utility 'DRWTSN32' and send me the contents of the log "
                 "file.";
    lines << ""
          << "Please send the contents of this file to " + address + ". Thank you."
          << ""
          << QString::fromUtf8("Quillon ist in einen Fehlerzustand gelaufen. Die Fehlermeldung "
                               "wird unterhalb dieses Fensters angezeigt. Bitte lassen Sie dieses "
                               "Fenster geöffnet bis Sie die Fehlermeldung bestätigt haben.");
    if (crashAdvice)
        lines << QString::fromUtf8(
            "Bitte bestätigen Sie die Quillon Fehlermeldung und warten Sie, bis Quillon beendet "
            "ist. Starten Sie dann das Windows utility 'DRWTSN32' und senden Sie mir den Inhalt "
            "des Log files.");
    lines << ""
          << "Bitte senden Sie den Inhalt dieser Datei an " + address + ". Vielen Dank."
          << ""
          << "------------------------------------------------";
    return lines;
}

class DumpFileTest : public FailureReportTest, public ::testing::WithParamInterface<bool> {
protected:
    test::ScopedTempFolder temp;
};

TEST_P(DumpFileTest, WritesTheFixedTextThenTheFailureAndShowsTheFile) {
    const bool crashAdvice = GetParam();
    ASSERT_TRUE(temp.IsValid());
    ASSERT_TRUE(temp.IsInEffect()) << "the temporary folder must follow TMPDIR";
    RecordTwoContexts();

    const QDateTime before = QDateTime::currentDateTime();
    const QString path = WriteDumpFile("disk on fire", crashAdvice);
    const QDateTime after = QDateTime::currentDateTime();

    // Inside the user's private folder under the temporary folder, closed to others.
    const QString expectedPath =
        temp.FilePath(QStringLiteral("quillon-%1/Quillon.dump.txt").arg(::geteuid()));
    EXPECT_EQ(path, expectedPath);
    EXPECT_EQ(QFileInfo(expectedPath).dir().absolutePath(), PrivateTempFolder());
    const QString content = ReadUtf8(expectedPath);
    ASSERT_FALSE(content.isEmpty());
    ASSERT_TRUE(content.endsWith('\n'));
    // The content ends with a newline, so it is chopped before splitting; otherwise the list would
    // get an empty last element.
    const QStringList lines = content.chopped(1).split('\n');

    const QStringList header = ExpectedHeader(crashAdvice);
    // Header lines, one time-stamp line and six tail lines: header.size() + 7.
    ASSERT_EQ(lines.size(), header.size() + 7);
    EXPECT_EQ(lines.mid(0, header.size()), header);

    // The short format may change between the two readings of the clock, so the stamp may match
    // either the time before or the time after writing.
    const QStringList stamps = {
        "Quillon exception at " + QLocale().toString(before, QLocale::ShortFormat),
        "Quillon exception at " + QLocale().toString(after, QLocale::ShortFormat)};
    EXPECT_TRUE(stamps.contains(lines[header.size()])) << lines[header.size()].toStdString();
    const QStringList tail = lines.mid(header.size() + 1);
    EXPECT_EQ(tail,
              QStringList({"Error: disk on fire", "Context:", "Saving record", " GetDataConnection",
                           " ", "__________________________________________________________"}));

    EXPECT_EQ(TakeContextTrace(false).toStdString(), "Saving record\n GetDataConnection\n ")
        << "the failure box that follows must show the same contexts";

    // WriteDumpFile also shows the file once, by its path.
    const auto shown = prompt.Asks(ScriptedPrompt::Kind::TextFile);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, expectedPath);
}

INSTANTIATE_TEST_SUITE_P(CrashAdvice, DumpFileTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& instance) {
                             // Names the two instances after the flag, not its index.
                             return instance.param ? "WithCrashAdvice" : "WithoutCrashAdvice";
                         });

TEST_F(FailureReportTest, ANewDumpReplacesTheOldOne) {
    test::ScopedTempFolder temp;
    ASSERT_TRUE(temp.IsInEffect());
    // The second write must replace the first. Only one header remains, the first call's crash
    // advice is gone, and only the second error is present.
    WriteDumpFile("first failure, a long story with crash advice", true);
    WriteDumpFile("second", false);

    const QString content = ReadUtf8(DumpFilePath());
    EXPECT_EQ(content.count("Quillon encountered an error."), 1);
    EXPECT_FALSE(content.contains("DRWTSN32"));
    EXPECT_TRUE(content.contains("Error: second\n"));
    EXPECT_FALSE(content.contains("first failure"));
}

} // namespace
} // namespace quil
