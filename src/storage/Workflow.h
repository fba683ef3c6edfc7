#pragma once

#include "DbSession.h"

#include <QByteArray>
#include <functional>
#include <vector>

namespace quil {

// Puts a workflow into a database being created or converted; false when none was chosen or
// it could not be loaded. The layers above decide how the choice is made.
using WorkflowChooser = std::function<bool(db::Session&)>;

struct Transition {
    int fromStatus = 0;
    int toStatus = 0;
    int commentWordsRequired = 0;
};

// Reads whitespace-separated triples (from, to, words). Anything but whole triples that end
// exactly at the end of the text throws check::assertion_failed "malformed input stream".
std::vector<Transition> ParseWorkflow(const QByteArray& text);

// Reads a workflow text and stores it (the whole text is read before anything is written).
bool ReadWorkflow(const QByteArray& text, db::Session& session);

// Replaces the content of statustransitions: existing rows are reused in sys_sortorder
// order, further triples inserted, surplus rows deleted.
bool InsertWorkflow(const std::vector<Transition>& transitions, db::Session& session);

constexpr int kStandardWorkflowResource = 230;
constexpr int kSimpleWorkflowResource = 233;

// Loads a built-in workflow (230 standard, 233 simple) into the database.
bool LoadWorkflowResource(int resourceNumber, db::Session& session);

// Loads the built-in workflow chosen in the workflow dialog: 0 the standard one, 1 the simple
// one. Any other choice loads nothing and gives false (an own workflow is not offered).
bool LoadChosenWorkflow(int choice, db::Session& session);

} // namespace quil
