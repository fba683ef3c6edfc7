#pragma once

#include "UserCondition.h"

struct sqlite3;

namespace quil::db {

// Prepares the user's condition alone over its rows ("SELECT 1 FROM <rows> WHERE (<text>)"),
// never runs it, under an authorizer that lets it call the functions ConditionMayCall allows
// and nothing else: no recursive query, no function through a view, no table-valued function
// (pragma_..., json_each ...). That it only reads is checked when the query that holds it is
// prepared under the read-only authorizer. A refusal is hr::CommandTextError with the reason (the
// function named) as the error record. Any other fault passes: the query that holds the
// condition reports it when it is prepared.
HRESULT CheckSqliteCondition(sqlite3* handle, const UserCondition& condition);

} // namespace quil::db
