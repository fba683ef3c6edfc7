#pragma once

#include "storage/DbSession.h"

namespace quil {

// Lets the user choose a built-in workflow and loads it into the database being created or
// converted; false when none was chosen or it could not be loaded.
bool SelectWorkflow(db::Session& session);

} // namespace quil
