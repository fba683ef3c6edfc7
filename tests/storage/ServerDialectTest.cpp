/*
 * Checks db::TranslateForServer, which rewrites statement text written for the file engine into
 * the server's dialect. Bracketed names become lower-cased double-quoted identifiers, ? parameters
 * become numbered $n, and LIKE becomes ILIKE, while literals, quoted identifiers, dollar quotes
 * and comments pass through as they are. Most tests run fixed tables of input and expected output
 * through ExpectTranslations. The last one builds random quoted values behind fixed prefixes and
 * checks that the translation never changes them. Text whose quoting has no end is copied
 * unchanged from its opening character.
 */
#include "storage/ServerDialect.h"

#include <QString>
#include <gtest/gtest.h>

#include <random>

namespace quil {
namespace {

// what labels the case in a failure, file is the input and server is the exact text the
// translation must give.
struct Case {
    const char* what;
    const char* file; // as written for the file engine
    const char* server;
};

// Walks a half-open range of cases and compares as std::string; SCOPED_TRACE adds the case's label
// to any failure inside the loop.
void ExpectTranslations(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->what);
        EXPECT_EQ(db::TranslateForServer(QString::fromUtf8(c->file)).toStdString(),
                  std::string(c->server));
    }
}

TEST(ServerDialectTest, BracketedNamesBecomeQuotedLowerCaseIdentifiers) {
    // A double quote inside brackets is doubled so it stays part of the name. Adjacent names get a
    // space between them, because "a""b" would read as one identifier holding a quote. The space
    // after U& keeps it from joining the quoted name into a Unicode-escape identifier.
    const Case cases[] = {
        {"alias", "[To]", "\"to\""},
        {"alias with a column", "[To].eMail = 'x'", "\"to\".eMail = 'x'"},
        {"dotted name", "[To.email]", "\"to.email\""},
        {"column", "WHERE ([UserId]=1)", "WHERE (\"userid\"=1)"},
        {"unbracketed names stay", "Defect_ID = ToID", "Defect_ID = ToID"},
        {"a keyword in brackets", "[Like] = [FROM]", "\"like\" = \"from\""},
        {"a double quote inside is doubled", "[a\" OR 1=1 --]", "\"a\"\" or 1=1 --\""},
        {"a single quote inside starts no literal", "[it's] = ?", "\"it's\" = $1"},
        {"question mark and LIKE inside stay", "[a?like]", "\"a?like\""},
        {"unicode", "[Größe] = [СТАТУС]", "\"größe\" = \"статус\""},
        {"brackets next to each other stay two names", "[a][b]", "\"a\" \"b\""},
        {"next to a quoted name", "\"X\"[b]\"Y\"", "\"X\" \"b\" \"Y\""},
        {"no unicode escape made", "U&[x]", "U& \"x\""},
        {"empty", "", ""},
    };
    ExpectTranslations(std::begin(cases), std::end(cases));
}

TEST(ServerDialectTest, ParametersAreNumberedAsTheFileEngineNumbersThem) {
    // A bare ? takes one more than the highest number seen so far: "?3, ?1, ?" gives $3, $1, $4,
    // and "?, ?5, ?" gives $1, $5, $6. A space is added where $n would join a word, digit or
    // dollar sign, as in "LIMIT?" to "LIMIT $1" and "1?" to "1 $1".
    const Case cases[] = {
        {"bare", "a=? AND b=? AND c IN(?,?)", "a=$1 AND b=$2 AND c IN($3,$4)"},
        {"numbered", "?2 < ?1 OR ?1 = ?12", "$2 < $1 OR $1 = $12"},
        {"leading zeros", "?007", "$7"},
        {"bare after numbered", "?2, ?, ?", "$2, $3, $4"},
        {"numbered after bare", "?, ?5, ?", "$1, $5, $6"},
        {"a smaller number does not lower the count", "?3, ?1, ?", "$3, $1, $4"},
        {"repeated", "?1, ?, ?1", "$1, $2, $1"},
        {"after a word", "LIMIT?", "LIMIT $1"},
        {"before a word", "SELECT ?AS x", "SELECT $1 AS x"},
        {"after a dollar sign", "$?", "$ $1"},
        {"before a dollar sign", "?$$x$$", "$1 $$x$$"},
        {"after a digit", "1?", "1 $1"},
    };
    ExpectTranslations(std::begin(cases), std::end(cases));
}

TEST(ServerDialectTest, LikeIgnoresCaseAsInTheFileEngine) {
    // Only LIKE as a whole word becomes ILIKE. Words that contain it stay, and so does a name
    // after a dot, which the cases treat as a column named like.
    const Case cases[] = {
        {"upper", "Subject LIKE '%crash%'", "Subject ILIKE '%crash%'"},
        {"not, lower", "subject not like ?", "subject not ilike $1"},
        {"mixed case, no spaces", "(Subject Like'x')", "(Subject ILike'x')"},
        {"line breaks around", "a\nLIKE\tb", "a\nILIKE\tb"},
        {"ilike already", "a ILIKE b AND a NOT ilike c", "a ILIKE b AND a NOT ilike c"},
        {"words containing like", "likes + unlike + like_it + liked + like1 + like$",
         "likes + unlike + like_it + liked + like1 + like$"},
        {"a column named like", "t.like = t . LIKE", "t.like = t . LIKE"},
    };
    ExpectTranslations(std::begin(cases), std::end(cases));
}

TEST(ServerDialectTest, LiteralsAndCommentsPassUnchanged) {
    // Backslash escapes apply only inside E'...' strings, and a continuation after a line break
    // and a comment belongs to the same string. An E inside a word such as DE starts no escape
    // string. In "$t$ $$ ? $t$" the inner $$ does not end the tagged quote, and a dollar sign
    // inside a word such as a$b$ opens none.
    const Case cases[] = {
        {"literal", "Subject = 'it''s ? [x] LIKE ?1' AND y = ?",
         "Subject = 'it''s ? [x] LIKE ?1' AND y = $1"},
        {"literal ending in an escaped quote", "'[x]''' || [y]", "'[x]''' || \"y\""},
        {"backslash is a character", "'a\\' = [x]", "'a\\' = \"x\""},
        {"escape string", "E'\\' [x] ?' = ?", "E'\\' [x] ?' = $1"},
        {"escape string continued on the next line", "e'a'\n -- note\n '\\' ?' = ?",
         "e'a'\n -- note\n '\\' ?' = $1"},
        {"no continuation without a line break", "E'a' '\\' = ?", "E'a' '\\' = $1"},
        {"E inside a word starts no escape string", "DE'\\' = [x]", "DE'\\' = \"x\""},
        {"quoted identifier", "\"Odd ? [x] LIKE \"\"n\"\"\" = ?",
         "\"Odd ? [x] LIKE \"\"n\"\"\" = $1"},
        {"dollar quoted", "$$ ? [x] ' $$ = ? OR $t$ $$ ? $t$ LIKE ?",
         "$$ ? [x] ' $$ = $1 OR $t$ $$ ? $t$ ILIKE $2"},
        {"dollar inside a word", "a$b$ = [c] AND $1 = [d]", "a$b$ = \"c\" AND $1 = \"d\""},
        {"line comment", "x = ? -- [y] ? 'LIKE\nAND z LIKE ?",
         "x = $1 -- [y] ? 'LIKE\nAND z ILIKE $2"},
        {"nested block comments", "/* [y] ? /* ' */ like */ ? /**/ [z]",
         "/* [y] ? /* ' */ like */ $1 /**/ \"z\""},
    };
    ExpectTranslations(std::begin(cases), std::end(cases));
}

TEST(ServerDialectTest, UnterminatedTextPassesUnchangedFromItsStart) {
    // Text before the unterminated part is still translated, as [a] becoming "a" before an open
    // block comment shows.
    const Case cases[] = {
        {"literal", "x = ? AND y = 'abc [z] ? LIKE", "x = $1 AND y = 'abc [z] ? LIKE"},
        {"literal ending in an escaped quote", "[a] = 'x''", "\"a\" = 'x''"},
        {"escape string", "? = E'abc\\'", "$1 = E'abc\\'"},
        {"bracket", "[To].x = ? AND [open ? 'x'", "\"to\".x = $1 AND [open ? 'x'"},
        {"quoted identifier", "? \"open [x] ?", "$1 \"open [x] ?"},
        {"block comment", "[a] /* [y] /* */ ?", "\"a\" /* [y] /* */ ?"},
        {"dollar quote", "? $q$ [x] $q", "$1 $q$ [x] $q"},
    };
    ExpectTranslations(std::begin(cases), std::end(cases));
}

// The program's own statements, as the defect list, the export and the user settings build them.
TEST(ServerDialectTest, TheProgramsStatements) {
    // In the export's columns a bracketed dotted name such as [To.email] stays one quoted
    // identifier, "to.email", and is not split into alias and column.
    const Case cases[] = {
        {"the list's joins",
         "defectlist"
         " LEFT JOIN status AS Status ON Status.status_id = defectlist.statusid"
         " LEFT JOIN stakeholder AS [To] ON [To].stakeholder_id = defectlist.toid"
         " LEFT JOIN stakeholder AS [From] ON [From].stakeholder_id = defectlist.fromid",
         "defectlist"
         " LEFT JOIN status AS Status ON Status.status_id = defectlist.statusid"
         " LEFT JOIN stakeholder AS \"to\" ON \"to\".stakeholder_id = defectlist.toid"
         " LEFT JOIN stakeholder AS \"from\" ON \"from\".stakeholder_id = defectlist.fromid"},
        {"the export's columns",
         "Status.sys_sortorder AS [Status.sys_sortorder], "
         "[To].stakeholder_id AS [To.stakeholder_id], [To].email AS [To.email]",
         "Status.sys_sortorder AS \"status.sys_sortorder\", "
         "\"to\".stakeholder_id AS \"to.stakeholder_id\", \"to\".email AS \"to.email\""},
        {"the quick search",
         " WHERE ( (statusid<>0 and statusid<>999) or (fromid=0 or fromid=7) )  AND "
         "quil_search(?1, defectlist.Subject, defectlist.Description) AND ([To].eMail LIKE "
         "'%@example.org')",
         " WHERE ( (statusid<>0 and statusid<>999) or (fromid=0 or fromid=7) )  AND "
         "quil_search($1, defectlist.Subject, defectlist.Description) AND (\"to\".eMail ILIKE "
         "'%@example.org')"},
        {"the user's settings",
         " \tSELECT \t\tLastDefectId, \t\tdateLastSaved \t\tFROM UserSettings\t\tWHERE "
         "([UserId]=?)",
         " \tSELECT \t\tLastDefectId, \t\tdateLastSaved \t\tFROM UserSettings\t\tWHERE "
         "(\"userid\"=$1)"},
        {"a view's columns",
         "SELECT ColumnId, Descending, Invisible, [Name], ColumnOrder, SortOrder, ViewId, Width "
         "FROM ViewColumns WHERE ViewId=? ORDER BY ColumnId",
         "SELECT ColumnId, Descending, Invisible, \"name\", ColumnOrder, SortOrder, ViewId, Width "
         "FROM ViewColumns WHERE ViewId=$1 ORDER BY ColumnId"},
    };
    ExpectTranslations(std::begin(cases), std::end(cases));
}

// Any text the program or a filter puts in quotes comes out as it went in, whatever code
// stands before it: no character of it can become code.
TEST(ServerDialectTest, NoQuotedTextBecomesCode) {
    // Characters that open or close literals, names, comments, dollar quotes, parameters, LIKE and
    // escape strings, plus a non-ASCII letter.
    const QString alphabet = QString::fromUtf8("'\"[]?$-/*\\\n eEaLIKElike1ä");
    // Each prefix leaves the translator in plain code after brackets, parameters, LIKE, comments,
    // dollar quotes and escape strings it has closed. That way each quoted value starts where a
    // quote is read as an opening one.
    const QString prefixes[] = {
        QString(),
        QStringLiteral("[To].x = ? AND y LIKE "),
        QStringLiteral("a$ -- c\n/* /* */ */ $$'$$ E'\\'' e'x'\n'y' "),
        QStringLiteral("x = ?3 || ? || "),
    };
    // A fixed seed makes all 4000 rounds the same on every run, so a failure repeats.
    std::mt19937 random(20261215);
    std::uniform_int_distribution<qsizetype> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 12);
    for (int round = 0; round < 4000; ++round) {
        QString value;
        for (int i = length(random); i > 0; --i)
            value += alphabet[pick(random)];
        // Rounds cycle through the four prefixes, so round 5 uses the second one.
        const QString& prefix = prefixes[round % std::size(prefixes)];
        // Every expectation is head followed by the quoted value, so the prefix must translate the
        // same whether or not something follows it.
        const QString head = db::TranslateForServer(prefix);
        QString literal = value;
        literal.replace(QLatin1Char('\''), QStringLiteral("''"));
        literal = QLatin1Char('\'') + literal + QLatin1Char('\'');
        QString identifier = value;
        identifier.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        identifier = QLatin1Char('"') + identifier + QLatin1Char('"');
        // A bracketed name cannot hold ']', so it is removed. The expected name is lower-cased
        // with doubled double quotes, as the bracket test shows: a"B in brackets gives "a""b".
        QString bracketed = value;
        bracketed.remove(QLatin1Char(']'));
        QString named = bracketed.toLower();
        named.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        SCOPED_TRACE(value.toStdString());
        // The ? after the literal must get the number the prefix alone would give next, taken from
        // the prefix's translation with "?" appended, past head. For "x = ?3 || ? || " that is $3,
        // then $4, so the literal's ? becomes $5.
        EXPECT_EQ(db::TranslateForServer(prefix + literal + QStringLiteral(" = ?")),
                  head + literal + QStringLiteral(" = ") +
                      db::TranslateForServer(prefix + QLatin1Char('?')).mid(head.size()));
        EXPECT_EQ(db::TranslateForServer(prefix + identifier), head + identifier);
        EXPECT_EQ(db::TranslateForServer(prefix + QLatin1Char('[') + bracketed + QLatin1Char(']')),
                  head + QLatin1Char('"') + named + QLatin1Char('"'));
    }
}

} // namespace
} // namespace quil
