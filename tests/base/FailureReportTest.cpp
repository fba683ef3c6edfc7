#include "base/FailureReport.h"
#include "base/ContextTrace.h"
#include "base/ErrorRecord.h"
#include "base/PrivateFiles.h"
#include "base/UserPrompt.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompt.h"
#include "support/TempFolder.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>

namespace quil {
namespace {

using test::ScriptedPrompt;

void FailInside(const char* outer, const char* inner) {
    ContextGuard outerContext(outer);
    ContextGuard innerContext(inner);
    throw std::runtime_error("failure");
}

// Leaves two recorded contexts behind, as a failure that passed through two operations does.
void RecordTwoContexts() {
    try {
        FailInside("Saving record", "GetDataConnection");
    } catch (const std::runtime_error&) {
    }
}

class FailureReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ContextTrace::Instance().Clear();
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
    EXPECT_EQ(FormatErrorReport("no item selected").toStdString(),
              "the error is \"no item selected\"\nSaving record\n GetDataConnection\n ");
    EXPECT_TRUE(TakeContextTrace(false).isEmpty()) << "the report empties the trace";
}

TEST_F(FailureReportTest, ErrorReportWithoutContextsEndsAfterTheErrorLine) {
    EXPECT_EQ(FormatErrorReport("disk full").toStdString(), "the error is \"disk full\"\n");
}

TEST_F(FailureReportTest, FailureBoxShowsTheReportWithTheCallersStyle) {
    RecordTwoContexts();
    prompt.AnswerMessage(answer::Ok);
    const unsigned style = mb::SetForeground | mb::IconError;
    EXPECT_EQ(ShowFailureBox("database lock failed", style), answer::Ok);

    ASSERT_EQ(prompt.Log().size(), 1u);
    EXPECT_EQ(prompt.Log()[0].text.toStdString(),
              "Operation failed - \nthe error is \"database lock failed\"\n"
              "Saving record\n GetDataConnection\n ");
    EXPECT_EQ(prompt.Log()[0].style, style);
    EXPECT_TRUE(TakeContextTrace(false).isEmpty());
}

TEST_F(FailureReportTest, DbFailureWithoutErrorRecordReportsTheGeneralFailureCode) {
    prompt.AnswerMessage(answer::No);
    EXPECT_EQ(ReportDbFailure(hr::Ok, "while saving"), answer::No);

    ASSERT_EQ(prompt.Log().size(), 1u);
    EXPECT_EQ(prompt.Log()[0].text.toStdString(),
              "No OLE DB Error Information found: hr = 0x80004005\n\n\nwhile saving");
    EXPECT_EQ(prompt.Log()[0].style & mb::ButtonMask, mb::YesNo);
}

TEST_F(FailureReportTest, DbFailureNamesTheFailedResultFirst) {
    prompt.AnswerMessage(answer::Yes);
    EXPECT_EQ(ReportDbFailure(hr::IntegrityViolation), answer::Yes);

    ASSERT_EQ(prompt.Log().size(), 1u);
    EXPECT_EQ(prompt.Log()[0].text.toStdString(),
              "OLE DB Error Record dump for hr = 0x80040e2f\n"
              "No OLE DB Error Information found: hr = 0x80004005\n")
        << "without a caller text nothing follows the dump";
}

TEST_F(FailureReportTest, DbFailureDumpsTheEngineErrorRecordOnce) {
    SetLastErrorRecord({"SQLite", "near \"SELEC\": syntax error", "", 1,
                        "{0C733A63-2A1C-11CE-ADE5-00AA0044773D}"});
    prompt.AnswerMessage(answer::Yes);
    prompt.AnswerMessage(answer::Yes);

    ReportDbFailure(hr::CommandTextError, "exception raised:\r\nLoading list\n ");
    ReportDbFailure(hr::CommandTextError);

    const QStringList texts = prompt.MessageTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0].toStdString(),
              "OLE DB Error Record dump for hr = 0x80040e14\n"
              "Row #:    0 Source: \"SQLite\" Description: \"near \"SELEC\": syntax error\" "
              "Help File: \"\" Help Context:    1 GUID: {0C733A63-2A1C-11CE-ADE5-00AA0044773D}\n"
              "OLE DB Error Record dump end\n"
              "\n\nexception raised:\r\nLoading list\n ");
    EXPECT_EQ(texts[1].toStdString(), "OLE DB Error Record dump for hr = 0x80040e14\n"
                                      "No OLE DB Error Information found: hr = 0x80004005\n")
        << "a record belongs to one failure and is not reported twice";
}

// The dump file's fixed lines, in order, between the leading rule and the failure details.
QStringList ExpectedHeader(bool crashAdvice) {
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

QString ReadUtf8(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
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
    const QStringList lines = content.chopped(1).split('\n');

    const QStringList header = ExpectedHeader(crashAdvice);
    ASSERT_EQ(lines.size(), header.size() + 7);
    EXPECT_EQ(lines.mid(0, header.size()), header);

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

    const auto shown = prompt.Asks(ScriptedPrompt::Kind::TextFile);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, expectedPath);
}

INSTANTIATE_TEST_SUITE_P(CrashAdvice, DumpFileTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& instance) {
                             return instance.param ? "WithCrashAdvice" : "WithoutCrashAdvice";
                         });

TEST_F(FailureReportTest, ANewDumpReplacesTheOldOne) {
    test::ScopedTempFolder temp;
    ASSERT_TRUE(temp.IsInEffect());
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
