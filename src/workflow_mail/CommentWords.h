#pragma once

#include <QString>

namespace quil {

// The number of words of a history comment, as the workflow's word requirement counts them:
// the pieces between single spaces (only the space separates; tabs and line breaks belong to
// a word) that are at least two bytes long in UTF-8.
int CountCommentWords(const QString& comment);

} // namespace quil
