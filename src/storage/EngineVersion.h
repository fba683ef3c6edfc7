#pragma once

namespace quil {

// Checks that the loaded SQLite library offers what the program relies on (DROP COLUMN for
// conversion, VACUUM INTO for compaction); fails the assertion otherwise. Returns whether the
// engine sorts long texts, which every accepted version does.
bool CheckEngineVersion();

} // namespace quil
