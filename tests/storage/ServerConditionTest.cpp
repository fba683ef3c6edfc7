// How a user's condition is read as the server's lexer reads it, before the program's query
// that holds it is sent: what stays inside its parentheses and calls only what a condition
// may is accepted, everything else refused with its reason.
#include "storage/ServerCondition.h"
#include "base/ErrorRecord.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace quil {
namespace {

// One row of the table: the condition text handed to the check and, for a refusal, a piece of text
// the error record's description must contain.
struct ConditionCase {
    std::string name;
    const char* text;
    const char* refusal; // a part of the reason; nullptr: accepted
    // Printing only the name makes gtest report a failing parameter by its case name instead of by
    // the condition text.
    friend void PrintTo(const ConditionCase& c, std::ostream* out) { *out << c.name; }
};

// An empty fixture, so that TEST_P can take each ConditionCase listed in INSTANTIATE_TEST_SUITE_P
// below.
class ServerConditionTest : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(ServerConditionTest, AcceptsWhatStaysInsideAndCallsWhatAConditionMay) {
    const ConditionCase& c = GetParam();
    const HRESULT result = db::CheckServerCondition(QString::fromUtf8(c.text));
    // The record is taken right after the check whatever the case expects, so the one examined is
    // the one this call left; for an accepted case it only feeds the failure message.
    const std::optional<ErrorRecord> record = TakeLastErrorRecord();
    if (!c.refusal) {
        // An accepted text must return hr::Ok, and if it does not, the refusal's description is
        // printed so the reason shows in the output.
        EXPECT_EQ(result, hr::Ok) << (record ? record->description.toStdString() : "");
        return;
    }
    // A refusal must return hr::CommandTextError and leave a record, whose description need only
    // contain the case's piece, such as "do not balance" or "function pg_sleep;", not equal it.
    EXPECT_EQ(result, hr::CommandTextError);
    ASSERT_TRUE(record.has_value());
    EXPECT_TRUE(record->description.contains(QString::fromUtf8(c.refusal)))
        << record->description.toStdString();
}

// Accepted texts come first, then refused ones. The refusal piece shows which rule fired:
// parentheses that do not balance once literals, names and comments are set aside, dollar quotes,
// backslash escape strings, recursion, or a function outside the allowed list. A refused function
// is reported by its schema and name as written, so pg_catalog.lower is refused although lower
// alone passes, and "LOWER" in quotes is refused because quoting keeps its case.
INSTANTIATE_TEST_SUITE_P(
    Conditions, ServerConditionTest,
    ::testing::Values(
        ConditionCase{"DefaultFilter", "statusid<>0 AND (statusid<>999 or fromid=1005)", nullptr},
        ConditionCase{"Today", "modified>=julianday('now','localtime','start of day')-2415018.5",
                      nullptr},
        ConditionCase{"BracketedAlias", "[To].eMail='anna@team' OR toid=1001", nullptr},
        ConditionCase{"KeywordsBeforeParentheses",
                      "statusid IN (1, 2) AND NOT (toid = 1) AND EXISTS (SELECT 1 FROM status "
                      "WHERE status_id = statusid) AND toid = ANY (VALUES (1))",
                      nullptr},
        ConditionCase{"CountingSubquery",
                      "(SELECT count(*) FROM defectlist d WHERE d.toid = defectlist.toid) > 2",
                      nullptr},
        ConditionCase{"AllowedFunctionsInAnyCase",
                      "LOWER(subject) LIKE '%x%' AND Coalesce (toid, 0) > abs(-1)", nullptr},
        ConditionCase{"QuotedAllowedFunction", "\"lower\"(subject) = 'x'", nullptr},
        ConditionCase{"BracketedAllowedFunction", "[Lower](subject) = 'x'", nullptr},
        ConditionCase{"ParenthesesInLiteralsAndNames", "subject IN (')', '(') OR [a)b] = \"(\"",
                      nullptr},
        ConditionCase{"NestedCommentHidingNothing", "/* /* ( */ ) */ defect_id = 1", nullptr},
        ConditionCase{"DollarSignsInsideAName", "a$$b = 1", nullptr},
        ConditionCase{"StringWithAPrefix", "subject = U&'d\\0061t' OR x = B'01'", nullptr},
        // The three texts that passed the file engine's reading and then listed other users'
        // private rows on the server.
        ConditionCase{"DollarQuoteHidesParentheses",
                      "$$($$ IS NOT NULL AND false) OR (true OR $$)$$ IS NULL", "dollar-quoted"},
        ConditionCase{"NestedCommentHidesAParenthesis",
                      "/* /* */ ( */ false) OR (true /* /* */ ) */", "do not balance"},
        ConditionCase{"EscapeStringHidesAQuote",
                      "E'\\'' IS NOT NULL AND false) OR (true OR 'a' = E'\\''",
                      "backslash escapes"},
        ConditionCase{"TaggedDollarQuote", "$q$)$q$ = subject", "dollar-quoted"},
        ConditionCase{"LowerCaseEscapeString", "subject = e'x'", "backslash escapes"},
        ConditionCase{"UnterminatedNestedComment", "a = 1 /* /* */", "do not balance"},
        ConditionCase{"LineComment", "a = 1 -- remark", "do not balance"},
        ConditionCase{"UnclosedBracket", "[To.email = 1", "do not balance"},
        ConditionCase{"UnclosedString", "subject = 'x", "do not balance"},
        ConditionCase{"ClosesTheProgramsParenthesis", "1=1) OR (1=1", "do not balance"},
        ConditionCase{"LeftOpen", "(1=1", "do not balance"},
        ConditionCase{"ForbiddenFunction", "pg_sleep(10) IS NOT NULL", "function pg_sleep;"},
        ConditionCase{"ForbiddenBehindAComment", "pg_advisory_unlock_all /* x */ () IS NULL",
                      "function pg_advisory_unlock_all;"},
        ConditionCase{"ForbiddenInASubquery",
                      "EXISTS (SELECT pg_logical_emit_message(false, 'x', 'y'))",
                      "function pg_logical_emit_message;"},
        ConditionCase{"QuotedForbiddenFunction", "\"pg_sleep\"(1) IS NULL", "function pg_sleep;"},
        ConditionCase{"BracketedForbiddenFunction", "[PG_SLEEP](1) IS NULL", "function pg_sleep;"},
        ConditionCase{"SchemaQualified", "pg_catalog.pg_sleep(1) IS NULL",
                      "function pg_catalog.pg_sleep;"},
        ConditionCase{"SchemaQualifiedAllowedName", "pg_catalog . lower(subject) = 'x'",
                      "function pg_catalog.lower;"},
        ConditionCase{"QuotedSchema", "\"pg_catalog\".\"pg_sleep\"(1) IS NULL",
                      "function pg_catalog.pg_sleep;"},
        ConditionCase{"KeywordAfterADotIsAName", "pg_catalog.char(65) = 'A'",
                      "function pg_catalog.char;"},
        ConditionCase{"CaseCountsInQuotes", "\"LOWER\"(subject) = 'x'", "function LOWER;"},
        ConditionCase{"UnicodeEscapedName", "U&\"pg\\005fsleep\"(1) IS NULL",
                      "function pg\\005fsleep;"},
        ConditionCase{"TableFunction", "EXISTS (SELECT 1 FROM generate_series(1, 10))",
                      "function generate_series;"},
        ConditionCase{"NamesTheFunctionsAllowed", "pg_sleep(1) IS NULL",
                      "it may call abs, avg, coalesce,"},
        ConditionCase{"Recursive",
                      "defect_id IN (WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                      "FROM r) SELECT i FROM r)",
                      "recursive"}),
    test::CaseName());

} // namespace
} // namespace quil
