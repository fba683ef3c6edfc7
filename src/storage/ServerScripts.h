#pragma once

#include "base/HResult.h"

namespace quil::db {

class ServerConnection;

// The schema of a new server database: the tables, the view and the functions, at the
// current version, in the first schema of the search path.
HRESULT CreateServerSchema(ServerConnection& server);

// Replaces the functions that hold no data (the quick search's) by this program's versions,
// so that a database made by an older program searches as this one expects.
HRESULT ReplaceServerFunctions(ServerConnection& server);

} // namespace quil::db
