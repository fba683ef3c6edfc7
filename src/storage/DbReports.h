#pragma once

#include "DbSession.h"
#include "base/HResult.h"

#include <functional>

namespace quil {

// The standard message for a failed engine result: msg::ConflictDiscardChanges (OK/Cancel)
// for a row changed by another user, msg::DatabaseError (OK) for anything else. Returns the
// button; 1 when nothing was shown.
int ReportDbError(HRESULT result);

// Runs a multi-row update up to eight times, optionally inside a transaction, asking the user
// between attempts. Returns whether the last attempt succeeded.
bool RunInTransaction(const std::function<bool(db::Session&)>& operation, db::Session& session,
                      bool useTransaction, int retrySeconds);

} // namespace quil
