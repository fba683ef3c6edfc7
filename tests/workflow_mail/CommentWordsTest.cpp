/*
 * Checks CountCommentWords, which splits a comment at plain spaces only and counts the pieces that
 * are at least two bytes long in UTF-8. Each WordsCase pairs a comment with its expected count,
 * and the parameterized test runs the function on every case.
 */
#include "workflow_mail/CommentWords.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace quil {
namespace {

struct WordsCase {
    std::string name;
    QString comment;
    int words;
};

class CountCommentWordsTest : public ::testing::TestWithParam<WordsCase> {};

TEST_P(CountCommentWordsTest, CountsPiecesOfTwoBytesBetweenSpaces) {
    EXPECT_EQ(CountCommentWords(GetParam().comment), GetParam().words)
        << GetParam().comment.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Comments, CountCommentWordsTest,
    ::testing::Values(WordsCase{"empty", "", 0}, WordsCase{"only_spaces", "    ", 0},
                      WordsCase{"two_one_letter_words", "a b", 0},
                      WordsCase{"three_one_letter_words", "a b c", 0},
                      WordsCase{"two_two_letter_words", "ab cd", 2},
                      WordsCase{"one_and_two_letters_two_spaces", "a  bc", 1},
                      WordsCase{"three_words", "fixed in trunk", 3},
                      WordsCase{"leading_and_trailing_spaces", "  fixed  in   trunk ", 3},
                      // Only the space separates: tabs and line breaks are part of a word.
                      WordsCase{"line_breaks_join", "fixed\nin\ntrunk", 1},
                      WordsCase{"tabs_join", "fixed\tin\ttrunk", 1},
                      WordsCase{"one_letter_and_line_break", "a\n", 1},
                      // Bytes in UTF-8: one letter outside ASCII is already two bytes.
                      WordsCase{"umlaut_letter", QStringLiteral("\u00e4 b"), 1},
                      WordsCase{"three_byte_letter", QStringLiteral("\u20ac"), 1},
                      WordsCase{"non_breaking_space_joins", QStringLiteral("ab\u00a0cd"), 1}),
    test::CaseName());

} // namespace
} // namespace quil
