/*
 * Turns a workflow text of integer triples into Transition values and writes them into the
 * statustransitions table. ReadWorkflow parses the whole text before InsertWorkflow touches a row,
 * so a malformed text throws while the table is still unchanged. InsertWorkflow walks the existing
 * rows in sys_sortorder order, overwrites them, inserts rows once they run out and deletes any
 * left over. LoadChosenWorkflow maps a dialog choice to one of the two built-in resources.
 */
#include "Workflow.h"

#include "DbTableRowset.h"
#include "ScriptRunner.h"
#include "base/Check.h"
#include "base/ContextTrace.h"
#include "base/Result.h"

#include <sstream>
#include <string>

namespace quil {

std::vector<Transition> ParseWorkflow(const QByteArray& text) {
    std::istringstream stream(std::string(text.constData(), std::size_t(text.size())));
    std::vector<Transition> transitions;
    // Each pass reads one triple and keeps it only if all three numbers were read. The loop
    // returns once the read that completed a triple reached the end of the text, so "1 2 0" gives
    // one transition, and an empty text fails the assertion.
    for (;;) {
        Transition transition;
        stream >> transition.fromStatus >> transition.toStatus >> transition.commentWordsRequired;
        check::assertion(!stream.fail(), "malformed input stream");
        transitions.push_back(transition);
        if (stream.eof())
            return transitions;
    }
}

bool ReadWorkflow(const QByteArray& text, db::Session& session) {
    ContextGuard context("loading workflow from input stream");
    return InsertWorkflow(ParseWorkflow(text), session);
}

bool InsertWorkflow(const std::vector<Transition>& transitions, db::Session& session) {
    ContextGuard context("inserting workflow into database");
    db::TableRowset rows;
    CHResult result =
        rows.Open(session, QStringLiteral("statustransitions"),
                  {QStringLiteral("fromStatus"), QStringLiteral("toStatus"),
                   QStringLiteral("sys_sortorder"), QStringLiteral("commentWordsRequired")},
                  QStringLiteral("ORDER BY sys_sortorder"));
    result.Check();
    result = rows.MoveFirst();
    db::Record record({{QStringLiteral("fromStatus"), db::FieldKind::Integer},
                       {QStringLiteral("toStatus"), db::FieldKind::Integer},
                       {QStringLiteral("sys_sortorder"), db::FieldKind::Integer},
                       {QStringLiteral("commentWordsRequired"), db::FieldKind::Integer}});
    // Once the existing rows are used up, every further triple is a new row.
    bool rowsLeft = rows.AtRow();
    // This counts the stored transitions and is also written as sys_sortorder, so the new rows are
    // numbered 0, 1, 2, ... whatever their old values were.
    std::size_t written = 0;
    for (const Transition& transition : transitions) {
        record.SetInteger(0, transition.fromStatus);
        record.SetInteger(1, transition.toStatus);
        record.SetInteger(2, qint64(written));
        record.SetInteger(3, transition.commentWordsRequired);
        // While existing rows remain, the current row is overwritten and the cursor moves on;
        // after the last one, every further triple is inserted.
        if (rowsLeft) {
            result = rows.SetData(record);
            if (Failed(result.Value()))
                break;
            result = rows.MoveNext();
            rowsLeft = rows.AtRow();
        } else {
            result = rows.Insert(record);
        }
        // The first failure stops the loop and leaves written below transitions.size(), so the
        // call returns false and no surplus row is deleted.
        if (Failed(result.Value()))
            break;
        ++written;
    }
    // Leftover rows are deleted only after every triple was written. For example, with 3 existing
    // rows and 2 triples, rows 1 and 2 are overwritten and row 3 is deleted.
    if (written == transitions.size() && rowsLeft) {
        // After each delete the cursor moves on; the first failure ends the loop and makes the
        // result false.
        while (rows.AtRow() && Succeeded(result.Value())) {
            result = rows.Delete();
            if (Succeeded(result.Value()))
                result = rows.MoveNext();
        }
    }
    return written == transitions.size() && Succeeded(result.Value());
}

bool LoadWorkflowResource(int resourceNumber, db::Session& session) {
    return ReadWorkflow(LoadWorkflowText(resourceNumber), session);
}

bool LoadChosenWorkflow(int choice, db::Session& session) {
    switch (choice) {
    case 0:
        return LoadWorkflowResource(kStandardWorkflowResource, session);
    case 1:
        return LoadWorkflowResource(kSimpleWorkflowResource, session);
    default:
        return false;
    }
}

} // namespace quil
