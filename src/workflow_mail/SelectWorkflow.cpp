#include "SelectWorkflow.h"

#include "base/UserPrompt.h"
#include "storage/Workflow.h"

namespace quil {

bool SelectWorkflow(db::Session& session) {
    switch (Prompt().SelectWorkflow(0)) {
    case 0:
        return LoadWorkflowResource(kStandardWorkflowResource, session);
    case 1:
        return LoadWorkflowResource(kSimpleWorkflowResource, session);
    default:
        return false; // importing an own workflow is not offered
    }
}

} // namespace quil
