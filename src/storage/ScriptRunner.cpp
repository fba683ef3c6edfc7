/*
 * Splits a script held as bytes into statements, runs them on a db::Session, and loads built-in
 * scripts and workflow texts from Qt resources. NextStatement skips white space and "--" comment
 * lines, then scans for a "go" word or a "!" before a line end. Finish trims the statement and
 * turns a trailing run of "-" into the ignore-errors mark. RunStatements moves through the script
 * by each statement's next pointer. RunScript wraps that walk in a transaction of its own only
 * when the session has none open.
 */
#include "ScriptRunner.h"

#include "base/Check.h"
#include "base/ContextTrace.h"
#include "base/FailureReport.h"

#include <QFile>

namespace quil {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Plain ASCII test: bytes of multi-byte characters never count as letters or digits.
bool IsAlphaNumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The letters need not start a word: the scan tests every position, and "go" counts when the byte
// after it is not an ASCII letter or digit, as in "go;" or "GO\n".
bool IsGo(const char* at, const char* end) {
    if (end - at < 2 || (at[0] != 'g' && at[0] != 'G') || (at[1] != 'o' && at[1] != 'O'))
        return false;
    return at + 2 == end || !IsAlphaNumeric(at[2]);
}

// next points past the terminator. In "-!" the dash stays in the text, so "DROP TABLE x -" becomes
// "DROP TABLE x" with ignoreErrors set.
ScriptStatement Finish(const char* start, const char* stop, const char* next) {
    QByteArray text(start, int(stop - start));
    text = text.trimmed();
    ScriptStatement statement{next, text, false};
    if (text.endsWith('-')) {
        statement.ignoreErrors = true;
        int cut = text.size();
        while (cut > 0 && (text.at(cut - 1) == '-' || text.at(cut - 1) == ' '))
            --cut;
        statement.text = text.left(cut);
    }
    return statement;
}

QByteArray LoadResource(const QString& path) {
    ContextGuard context("Loading resource from .EXE");
    QFile resource(path);
    check::assertion(resource.open(QIODevice::ReadOnly),
                     "could not load sql commands from resource file");
    return resource.readAll();
}

} // namespace

ScriptStatement NextStatement(const char* position, const char* end) {
    const char* at = position;
    // Between statements: white space and comment lines.
    while (at < end) {
        // The comment ends before its newline, and the next pass eats that newline as white space.
        if (at[0] == '-' && end - at > 2 && at[1] == '-') {
            while (at < end && *at != '\n')
                ++at;
        } else if (IsSpace(*at)) {
            ++at;
        } else {
            break;
        }
    }
    const char* start = at;
    for (; at < end; ++at) {
        // A statement whose terminator never comes returns next == end, so the caller's loop
        // stops. A "!" in the last byte also counts as unterminated, because no line end can
        // follow it.
        if (at + 1 == end)
            return {end, QByteArray(), false}; // unterminated: dropped
        if (IsGo(at, end))
            return Finish(start, at, at + 2);
        // Only the "!" is consumed, and the line end is skipped before the next statement.
        if (*at == '!' && (at[1] == '\n' || at[1] == '\r'))
            return Finish(start, at, at + 1);
    }
    return {end, QByteArray(), false};
}

namespace {

bool RunStatements(db::Session& session, const QByteArray& script, bool continueOnError) {
    const char* position = script.constData();
    const char* end = position + script.size();
    while (position < end) {
        const ScriptStatement statement = NextStatement(position, end);
        position = statement.next;
        // An empty text also comes from a bare "go" or from the dropped tail.
        if (statement.text.isEmpty())
            continue;
        const QString sql = QString::fromUtf8(statement.text);
        const HRESULT result = session.Execute(sql);
        // A statement marked to ignore errors is neither reported nor allowed to stop the run.
        if (Failed(result) && !statement.ignoreErrors) {
            ReportDbFailure(result, sql);
            if (!continueOnError)
                return false;
        }
    }
    return true;
}

} // namespace

bool RunScript(db::Session& session, const QByteArray& script, bool continueOnError) {
    // One transaction for the whole script: one sync to disk instead of one per statement, and
    // a script cut short by a crash leaves the file as it was. A failed statement only undoes
    // itself, so the statements after it still run.
    const bool ownTransaction = !session.InTransaction() && Succeeded(session.BeginTransaction());
    const bool completed = RunStatements(session, script, continueOnError);
    if (ownTransaction) {
        // The commit also happens when a statement stopped the run, so the statements before the
        // failure stay.
        const HRESULT committed = session.Commit();
        if (Failed(committed)) {
            ReportDbFailure(committed, QStringLiteral("COMMIT"));
            session.Abort();
            return false;
        }
    }
    return completed;
}

// For example, script 3 is read from ":/sql/3.sql".
QByteArray LoadScriptResource(int scriptNumber) {
    return LoadResource(QStringLiteral(":/sql/%1.sql").arg(scriptNumber));
}

QByteArray LoadWorkflowText(int resourceNumber) {
    return LoadResource(QStringLiteral(":/workflow/%1.txt").arg(resourceNumber));
}

bool RunScriptResource(int scriptNumber, db::Session& session, bool continueOnError) {
    return RunScript(session, LoadScriptResource(scriptNumber), continueOnError);
}

} // namespace quil
