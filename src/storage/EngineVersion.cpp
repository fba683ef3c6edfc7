/*
 * Checks the linked SQLite library's version number against a fixed minimum, and returns true once
 * the assertion passes.
 */
#include "EngineVersion.h"

#include "base/Check.h"

#include <sqlite3.h>

namespace quil {
namespace {

constexpr int kMinimumEngineVersion = 3035000;

} // namespace

bool CheckEngineVersion() {
    check::assertion(sqlite3_libversion_number() >= kMinimumEngineVersion,
                     "could not load MSJET40.DLL version info.");
    return true;
}

} // namespace quil
