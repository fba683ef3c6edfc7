#pragma once

#include <QStringList>
#include <QTextStream>

namespace quil {

// quillon-admin: create, inspect, compact and convert database files from scripts. Messages
// the program would show go to the error stream with their texts; questions are answered by
// options, never by waiting for input. Returns the process exit status.
int RunAdminTool(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace quil
