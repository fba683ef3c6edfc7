#pragma once

#include <QString>

struct sqlite3;

namespace quil::db {

// The quick search's SQL function quil_search(words, text...): 1 when every word (the first
// argument, one word per line) occurs in at least one of the texts, under full Unicode case
// folding: "Ä" finds "ä", and "GRÖSSE" finds "Größe", since "ß" folds to "ss". The words are
// compared as text, never as patterns: "%", "_" and "[" stand for themselves.
void RegisterTextSearch(sqlite3* handle);

// The text in full Unicode case folding, the form in which the search compares.
QString FullCaseFolded(const QString& text);

} // namespace quil::db
