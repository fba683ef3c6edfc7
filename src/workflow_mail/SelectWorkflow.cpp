/*
 * Passes the user's workflow choice straight to LoadChosenWorkflow and returns its result.
 */
#include "SelectWorkflow.h"

#include "base/UserPrompt.h"
#include "storage/Workflow.h"

namespace quil {

bool SelectWorkflow(db::Session& session) {
    return LoadChosenWorkflow(Prompt().SelectWorkflow(0), session);
}

} // namespace quil
