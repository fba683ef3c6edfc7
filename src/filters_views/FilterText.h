#pragma once

#include <QString>

namespace quil {

// Replaces every "@loggedInId", exactly as spelt, with the user's id in decimal; quoted
// literals are no exception.
QString SubstituteKeywords(const QString& text, qint32 loggedInId);

// Whether the parentheses of a condition balance outside quoted strings, bracketed names and
// comments. A condition that closes more than it opens could end the list's base condition
// early and show other users' private templates and drafts.
bool FilterTextIsBalanced(const QString& text);

} // namespace quil
