/*
 * Tests AnswerWithoutWindow against a table of command lines. Each one is parsed into a
 * CAppCommandLineInfo, and the function either answers on the captured output and error streams
 * and returns an exit status, or returns nothing so that the program starts.
 */
#include "app/CommandLineAnswer.h"
#include "app/AppCommandLineInfo.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace quil {
namespace {

// The name feeds PrintTo and CaseName, so it becomes the test's name. An empty out or err means
// that stream must stay entirely empty.
struct AnswerCase {
    const char* name;
    friend void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }
    QStringList arguments;
    std::optional<int> status; // nothing: the program starts
    const char* out = "";      // a text the output holds
    const char* err = "";      // a text the error stream holds
    QString fileName = {};
};

class CommandLineAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

// Help and version go to the output and end the program well; a wrong command line says what
// was wrong, as typed, on the error stream and ends with 2; anything else starts the program.
TEST_P(CommandLineAnswerTest, AnswersWhatNeedsNoWindowAndStartsOtherwise) {
    const AnswerCase& c = GetParam();
    CAppCommandLineInfo commandLine;
    commandLine.ParseCommandLine(c.arguments);
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const std::optional<int> status = AnswerWithoutWindow(commandLine, outStream, errStream);
    // QTextStream buffers its writes, so both streams are flushed before their strings are read.
    outStream.flush();
    errStream.flush();

    EXPECT_EQ(status, c.status);
    EXPECT_TRUE(out.contains(QString::fromUtf8(c.out))) << out.toStdString();
    EXPECT_TRUE(err.contains(QString::fromUtf8(c.err))) << err.toStdString();
    // Every string contains the empty text, so an empty expectation is checked separately as an
    // empty stream.
    if (*c.out == '\0') {
        EXPECT_TRUE(out.isEmpty()) << out.toStdString();
    }
    if (*c.err == '\0') {
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    }
    // The database named beside a help flag is still parsed, even though the program ends with
    // status 0.
    EXPECT_EQ(commandLine.fileName, c.fileName);
}

// For example, "--help --bogus" ends with 2 because an error wins over help. After "--", the token
// "-odd.quil" is taken as the database.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, CommandLineAnswerTest,
    ::testing::Values(
        AnswerCase{"Help", {"--help"}, 0, "Usage: quillon [OPTION]... [DATABASE]\n"},
        AnswerCase{"ShortHelp", {"-h"}, 0, "-autologin[=LOGIN]"},
        AnswerCase{
            "HelpBesidesADatabase", {"team.quil", "-help"}, 0, "Exit status", "", "team.quil"},
        AnswerCase{"Version", {"--version"}, 0, "quillon " QUILLON_TEST_VERSION "\n"},
        AnswerCase{"UnknownLongOption",
                   {"--verbose"},
                   2,
                   "",
                   "quillon: unknown option '--verbose'\nTry 'quillon --help'"},
        AnswerCase{"UnknownSlashFlag", {"/embedding"}, 2, "", "unknown option '/embedding'"},
        AnswerCase{"FirstUnknownIsNamed", {"-x", "-y"}, 2, "", "unknown option '-x'"},
        AnswerCase{"AnErrorWinsOverHelp", {"--help", "--bogus"}, 2, "", "'--bogus'"},
        AnswerCase{
            "ADatabaseStarts", {"team.quil", "-autologin=anna"}, std::nullopt, "", "", "team.quil"},
        AnswerCase{"LongAutoLoginStarts", {"--autologin=anna"}, std::nullopt},
        AnswerCase{"AfterTwoDashesADashIsADatabase",
                   {"--", "-odd.quil"},
                   std::nullopt,
                   "",
                   "",
                   "-odd.quil"}),
    test::CaseName());

} // namespace
} // namespace quil
