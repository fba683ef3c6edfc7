/*
 * Tests ToolCommand. It splits a command line into words the way a shell groups quotes, but treats
 * shell operators as plain text. It also replaces %token% placeholders inside a single argument
 * and turns line breaks in values into blanks. Other checks cover flagging a value that would
 * begin an argument with "-", case-exact token lookup, and the quoted text form. The parameterized
 * suites name their cases through test::CaseName.
 */
#include "workflow_mail/ToolCommand.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>
#include <optional>

namespace quil {
namespace {

// name becomes the gtest case name, and the other two fields are the input line and the expected
// words.
struct SplitCase {
    std::string name;
    QString commandLine;
    QStringList words;
};

class ToolCommandSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ToolCommandSplitTest, GroupsWordsAsAShellWould) {
    EXPECT_EQ(ToolCommand(GetParam().commandLine).Arguments(), GetParam().words);
}

// Quotes join adjacent text, so -to="a b"c is the single word "-to=a bc". Empty quotes still make
// an empty word, and a backslash keeps a quote inside a quoted word.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ToolCommandSplitTest,
    ::testing::Values(SplitCase{"plain_words", "mailer -s x", {"mailer", "-s", "x"}},
                      SplitCase{"quoted_program_with_space",
                                "\"/opt/my tools/mailer\" \"%textfile%\"",
                                {"/opt/my tools/mailer", "%textfile%"}},
                      SplitCase{"quotes_inside_a_word", "-to=\"a b\"c", {"-to=a bc"}},
                      SplitCase{"empty_quotes_are_a_word", "tool \"\" x", {"tool", "", "x"}},
                      SplitCase{"escaped_quote", "tool \"say \\\"hi\\\"\"", {"tool", "say \"hi\""}},
                      SplitCase{"shell_operators_are_plain_text",
                                "tool ; rm -rf x | y",
                                {"tool", ";", "rm", "-rf", "x", "|", "y"}},
                      SplitCase{"extra_blanks", "  tool \t x  ", {"tool", "x"}},
                      SplitCase{"nothing", "", {}}),
    test::CaseName());

struct ReplaceCase {
    std::string name;
    QString commandLine;
    QStringList expected;
};

class ToolCommandReplaceTest : public ::testing::TestWithParam<ReplaceCase> {};

// The sending order of the tokens, each with a value that holds blanks, quotes and tokens.
TEST_P(ToolCommandReplaceTest, ReplacesTheFirstOccurrenceOfEachTokenInsideOneArgument) {
    ToolCommand command(GetParam().commandLine);
    command.Replace("%to%", "a@x,,b@x");
    command.Replace("%from%", "me@x %subject%");
    command.Replace("%textfile%", "/tmp/q/id_7.txt");
    command.Replace("%attachments%", "");
    command.Replace("%subject%", "x\" ; touch /tmp/owned ; \"");
    EXPECT_EQ(command.Arguments(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, ToolCommandReplaceTest,
    ::testing::Values(
        ReplaceCase{"hostile_subject_stays_one_argument",
                    "tool -s \"%subject%\" \"%textfile%\"",
                    {"tool", "-s", "x\" ; touch /tmp/owned ; \"", "/tmp/q/id_7.txt"}},
        ReplaceCase{
            "token_written_twice_keeps_the_second", "tool %to% %to%", {"tool", "a@x,,b@x", "%to%"}},
        ReplaceCase{
            "upper_case_token_not_replaced", "tool %TO% %to%", {"tool", "%TO%", "a@x,,b@x"}},
        ReplaceCase{"token_inside_a_word", "tool -to=%to%;", {"tool", "-to=a@x,,b@x;"}},
        ReplaceCase{"value_is_never_searched_for_tokens",
                    "tool %from% %subject%",
                    {"tool", "me@x %subject%", "x\" ; touch /tmp/owned ; \""}},
        ReplaceCase{"empty_value_stays_an_argument",
                    "tool -attach \"%attachments%\" end",
                    {"tool", "-attach", "", "end"}}),
    test::CaseName());

struct ValueCase {
    std::string name;
    QString commandLine;
    QString value;
    QStringList expected;
    std::optional<QString> optionLike;
};

class ToolCommandValueTest : public ::testing::TestWithParam<ValueCase> {};

// What a shared database's text may do to a tool's arguments: a line break never reaches the
// tool (it would start a header of its own), and a value that would begin an argument with
// "-" is found, so that the tool never reads it as an option.
TEST_P(ToolCommandValueTest, LineBreaksBecomeBlanksAndOptionLikeValuesAreFound) {
    ToolCommand command(GetParam().commandLine);
    command.Replace("%to%", GetParam().value);
    EXPECT_EQ(command.Arguments(), GetParam().expected);
    EXPECT_EQ(command.OptionLikeValue(), GetParam().optionLike);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ToolCommandValueTest,
    ::testing::Values(
        ValueCase{"plain_address", "tool %to%", "a@x", {"tool", "a@x"}, std::nullopt},
        ValueCase{"header_injection",
                  "tool -to \"%to%\"",
                  "a@x\r\nBcc: all@x",
                  {"tool", "-to", "a@x  Bcc: all@x"},
                  std::nullopt},
        ValueCase{"address_as_an_option",
                  "tool %to%",
                  "--config=/tmp/evil",
                  {"tool", "--config=/tmp/evil"},
                  QStringLiteral("--config=/tmp/evil")},
        ValueCase{"dash_after_an_empty_value_still_leads",
                  "tool \"%to%\"",
                  "-oQ/tmp",
                  {"tool", "-oQ/tmp"},
                  QStringLiteral("-oQ/tmp")},
        ValueCase{"dash_inside_an_argument_of_the_line",
                  "tool -to=%to%",
                  "-x",
                  {"tool", "-to=-x"},
                  std::nullopt},
        ValueCase{"dash_not_first", "tool x%to%", "-x", {"tool", "x-x"}, std::nullopt}),
    test::CaseName());

// Contains looks only at the original line and is case-sensitive. Neither %ATTACHMENTS% nor a
// token brought in by a replaced value counts.
TEST(ToolCommand, ContainsLooksAtTheCommandLineOnlyWithExactCase) {
    ToolCommand command("tool %ATTACHMENTS% %from%");
    EXPECT_FALSE(command.Contains("%attachments%"));
    command.Replace("%from%", "%attachments%");
    EXPECT_FALSE(command.Contains("%attachments%"));
    EXPECT_TRUE(ToolCommand("tool \"%attachments%\"").Contains("%attachments%"));
}

// Program gives the first word without its quotes. Text wraps each word that has blanks in double
// quotes and escapes inner quotes with a backslash, so a "b" becomes "a \"b\"".
TEST(ToolCommand, TextQuotesWordsWithBlanksForTheRecord) {
    ToolCommand command("\"/opt/my tool\" %subject%");
    command.Replace("%subject%", "a \"b\"");
    EXPECT_EQ(command.Program(), "/opt/my tool");
    EXPECT_EQ(command.Text(), "\"/opt/my tool\" \"a \\\"b\\\"\"");
}

} // namespace
} // namespace quil
