#pragma once

#include "base/HResult.h"

#include <QString>

namespace quil::db {

// Reads a user's condition (written in the file engine's dialect) as the server's lexer will
// read it inside the program's query, and refuses it (hr::CommandTextError, the reason as the
// error record) when it
// - closes a parenthesis it did not open, or leaves one open, a literal, name or comment
//   unterminated or a line comment that would swallow the program's closing parenthesis;
// - holds a dollar-quoted string or a string with backslash escapes (E'...'): both hide
//   parentheses from the file engine's reading, and a condition needs neither;
// - calls a function that ConditionMayCall does not allow: a name (plain, quoted or
//   bracketed) followed by "(", unless it is a keyword of the grammar such as IN or EXISTS;
//   a call named with its schema ("pg_catalog.lower(") is refused whatever the function;
// - holds a recursive query (the keyword RECURSIVE).
HRESULT CheckServerCondition(const QString& condition);

} // namespace quil::db
