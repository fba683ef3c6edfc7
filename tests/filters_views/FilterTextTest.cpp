/*
 * Tests two text helpers used on filter conditions. SubstituteKeywords replaces each exact,
 * case-sensitive spelling of "@loggedInId" with the given user id, even inside quotes and with no
 * word boundary. FilterTextIsBalanced decides whether a filter text keeps its parentheses balanced
 * in the way the file engine reads them. Quoted strings, bracketed names, block comments and
 * parameter names are skipped, while anything left open, and any line comment, makes the text
 * unbalanced.
 */
#include "filters_views/FilterText.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace quil {
namespace {

struct KeywordCase {
    std::string name;
    QString text;
    QString expected;
    friend void PrintTo(const KeywordCase& c, std::ostream* out) { *out << c.name; }
};

class SubstituteKeywordsTest : public ::testing::TestWithParam<KeywordCase> {};

TEST_P(SubstituteKeywordsTest, ReplacesOnlyTheExactSpelling) {
    EXPECT_EQ(SubstituteKeywords(GetParam().text, 1005), GetParam().expected);
}

// With user 1005, "x=@loggedInIdx" becomes "x=1005x", because the replacement is plain text. Other
// capitalisations and the pick-list caption "logged in" are left alone.
INSTANTIATE_TEST_SUITE_P(
    Texts, SubstituteKeywordsTest,
    ::testing::Values(KeywordCase{"Condition", "statusid=999 and fromid=@loggedInId",
                                  "statusid=999 and fromid=1005"},
                      KeywordCase{"EveryOccurrence", "(fromid=@loggedInId or toid=@loggedInId)",
                                  "(fromid=1005 or toid=1005)"},
                      KeywordCase{"InsideQuotes", "subject='@loggedInId'", "subject='1005'"},
                      KeywordCase{"LowerCaseStays", "fromid=@loggedinid", "fromid=@loggedinid"},
                      KeywordCase{"OtherCapitalsStay", "fromid=@LoggedInId", "fromid=@LoggedInId"},
                      KeywordCase{"PlainTextReplacement", "x=@loggedInIdx", "x=1005x"},
                      KeywordCase{"PickListCaptionsStay", "toid=logged in", "toid=logged in"}),
    test::CaseName{});

struct BalanceCase {
    std::string name;
    QString text;
    bool balanced;
    friend void PrintTo(const BalanceCase& c, std::ostream* out) { *out << c.name; }
};

class FilterTextIsBalancedTest : public ::testing::TestWithParam<BalanceCase> {};

// A matching count of parentheses is not enough: "1=1) OR (1=1" has one of each, but it closes
// before it opens and so could escape the surrounding condition.
TEST_P(FilterTextIsBalancedTest, CountsParenthesesAsTheFileEngineReadsThem) {
    EXPECT_EQ(FilterTextIsBalanced(GetParam().text), GetParam().balanced)
        << GetParam().text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FilterTextIsBalancedTest,
    ::testing::Values(
        BalanceCase{"Empty", "", true},
        BalanceCase{"DefaultFilter", "statusid<>0 AND (statusid<>999 or fromid=@loggedInId)", true},
        BalanceCase{"Nested", "((a=1) or (b=2 and (c=3 or (d=4))))", true},
        BalanceCase{"EscapesTheBaseCondition", "1=1) OR (1=1", false},
        BalanceCase{"ClosesBeforeOpening", ")(", false},
        BalanceCase{"LeftOpen", "(a=1 or (b=2)", false},
        BalanceCase{"CloseInsideString", "subject=')'", true},
        BalanceCase{"OpenInsideString", "subject='(' and (a=1)", true},
        BalanceCase{"DoubledQuotesStayInside", "subject='it''s (odd' and a=1", true},
        BalanceCase{"DoubleQuotedString", "subject=\"a)\"\"b\"", true},
        BalanceCase{"UnclosedString", "subject='abc", false},
        BalanceCase{"BracketedName", "[odd)name]=1", true},
        BalanceCase{"UnclosedBracket", "[odd name=1", false},
        BalanceCase{"BlockComment", "a=1 /* ) */", true},
        BalanceCase{"UnclosedBlockComment", "a=1 /* )", false},
        BalanceCase{"LineCommentRefused", "a=1 -- remark", false},
        BalanceCase{"LineCommentAfterEscape", "1=1) OR (1=1 --", false},
        BalanceCase{"MinusSignIsNoComment", "a=-1 and (b=2)", true},
        // The engine reads "$name(...)" up to its ")" as one parameter name,
        // quotes included: here the text closes the list's parenthesis.
        BalanceCase{"ParameterNameHoldsAQuote", "$a(') IS NULL) OR (1=1 OR $b(')", false},
        BalanceCase{"ParameterNameHoldsParentheses", ":a(x) IS NULL AND (b=2)", true},
        BalanceCase{"ParameterNameEndsAtABlank", "@a(' x) = 1", false},
        BalanceCase{"DollarSignInsideANameBeginsNoParameter", "x$y(')') = 1", true},
        BalanceCase{"NamedParameterWithoutAName", "subject = :", false}),
    test::CaseName{});

} // namespace
} // namespace quil
