#pragma once

struct sqlite3;

namespace quil::db {

// The quick search's SQL function quil_search(words, text...): 1 when every word (the first
// argument, one word per line) occurs in at least one of the texts, ignoring case also for
// letters outside ASCII ("Ä" finds "ä"). The words are compared as text, never as patterns:
// "%", "_" and "[" stand for themselves.
void RegisterTextSearch(sqlite3* handle);

} // namespace quil::db
