#pragma once

#include "workstation/LocalSettings.h"

#include <QString>
#include <functional>

namespace quil {

// The shared tool lines are written by any member of the team, and by whatever a crafted
// database does on its own: a workstation runs a line only once its user approved that exact
// line, and asks again whenever it changes.
class ToolApproval {
public:
    // The database is asked for each time, since the document may open another; persist
    // writes the approvals at once (nothing in tests).
    ToolApproval(LocalSettings& settings, std::function<QString()> database,
                 std::function<void()> persist = {});

    // True when the line was approved here before, or the user approves it now; on No the
    // user is told that nothing was sent. An empty line needs no approval: nothing runs.
    bool MayRun(Tool tool, const QString& commandLine);

private:
    LocalSettings& settings_;
    std::function<QString()> database_;
    std::function<void()> persist_;
};

// The program a command line starts, with its full path where this computer finds it, so that
// the user sees what would really run.
QString ResolvedToolProgram(const QString& commandLine);

} // namespace quil
