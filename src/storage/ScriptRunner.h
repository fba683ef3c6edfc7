#pragma once

#include "DbSession.h"

#include <QByteArray>
#include <QString>

namespace quil {

// One statement of a schema script.
struct ScriptStatement {
    const char* next = nullptr; // where the search for the following statement starts
    QByteArray text;            // empty when the script held no further statement
    bool ignoreErrors = false;  // closed by "-!": run, but a failure is neither shown nor counted
};

// Splits the next statement off a script. Statements end at "go" (any case, followed by a
// character that is no letter or digit, or by the end) or at "!" before a line end; "--"
// starts a comment only between statements; an unterminated last statement is dropped.
ScriptStatement NextStatement(const char* position, const char* end);

// Runs every statement; a failed one (not marked to ignore errors) is reported with its text.
// Returns false only when a statement failed and continueOnError is false.
bool RunScript(db::Session& session, const QByteArray& script, bool continueOnError);

// Loads a built-in script by number and runs it.
bool RunScriptResource(int scriptNumber, db::Session& session, bool continueOnError);

// The text of a built-in resource: ":/sql/<n>.sql" or ":/workflow/<n>.txt".
QByteArray LoadScriptResource(int scriptNumber);
QByteArray LoadWorkflowText(int resourceNumber);

} // namespace quil
