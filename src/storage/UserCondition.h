#pragma once

#include "base/HResult.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <chrono>

namespace quil::db {

// A condition a user wrote (a filter), as a query of the program holds it:
// "... FROM <rows> WHERE <the program's condition> AND (<text>) ...". Before such a query runs,
// the engine reads the text with its own lexer: the text must close no parenthesis it did not
// open, may read and nothing else, may call only the functions ConditionMayCall allows and may
// not recurse. The program's own parts of the query call what they need.
struct UserCondition {
    QString text; // as it stands between the parentheses, keywords substituted
    QString rows; // the FROM part whose columns it names
};

// Whether a user's condition may call the function (any case): comparison, text, number and
// date functions, the aggregates a subquery counts with, and the quick search.
bool ConditionMayCall(QStringView name);
// Those functions, in lower case and in alphabetical order.
const QStringList& ConditionFunctions();

// How long a query that holds a user's condition may run, on either engine; a longer one is
// stopped as a fault of its command text.
void SetConditionTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds ConditionTimeout();

// The longest value, in bytes, that a query holding a user's condition may build or read on a
// file: far above the longest text the program stores, far below what would exhaust a
// workstation's memory.
constexpr int kConditionValueLimit = 16 * 1024 * 1024;

// Refuses a user's condition: hr::CommandTextError with the reason as the error record.
HRESULT RefuseCondition(const QString& reason);
// The reason for a function the condition may not call, with those it may.
QString ForbiddenFunctionReason(const QString& name);
QString RecursionReason();
QString UnbalancedReason();

} // namespace quil::db
