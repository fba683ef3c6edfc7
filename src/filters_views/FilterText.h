#pragma once

#include <QString>

namespace quil {

// Replaces every "@loggedInId", exactly as spelt, with the user's id in decimal; quoted
// literals are no exception.
QString SubstituteKeywords(const QString& text, qint32 loggedInId);

// Whether the parentheses of a condition balance as the file engine reads it: outside quoted
// strings and names, comments and parameter names (whose "$name(...)" form holds parentheses
// and quotes of its own). A condition that closes more than it opens could end the list's base
// condition early and show other users' private templates and drafts. A line comment, or a
// literal, name or comment left open, does not balance. The server engine reads the condition
// with its own lexer as well (EngineConnection::CheckCondition).
bool FilterTextIsBalanced(const QString& text);

} // namespace quil
