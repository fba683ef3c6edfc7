#pragma once

#include <QString>

namespace quil::db {

// The text of a statement written for the file engine (SQLite's dialect: the program's own
// queries and the users' stored filter conditions) as PostgreSQL text, in one pass:
// - a bracketed name becomes a quoted lower-case identifier: "[To].eMail" gives "\"to\".eMail",
//   "[To.email]" gives "\"to.email\"" (a double quote inside the brackets is doubled);
// - "?" becomes "$1", "$2", ... in order; "?N" becomes "$N"; a bare "?" after numbered ones
//   takes one more than the largest number used so far, as in SQLite;
// - the keyword LIKE (any case, a whole word) becomes ILIKE, so "NOT LIKE" becomes
//   "NOT ILIKE": the file engine's LIKE ignores ASCII case.
// Literals, quoted identifiers and comments are found as the server's lexer finds them
// ('...' with '' escapes, E'...' with backslash escapes, $tag$...$tag$, "...", -- and nested
// /* */), so nothing the server reads as text or comment is ever changed. The translation
// assumes standard_conforming_strings = on (the server's default). An unterminated literal,
// comment or bracket is passed on unchanged from its start, and everything else passes
// unchanged: the server's parser is the judge. A space is put between a translated token and
// a neighbour that would otherwise join it ("a?" is "a $1", not the identifier "a$1").
QString TranslateForServer(const QString& sql);

} // namespace quil::db
