#pragma once

#include <QTextStream>
#include <optional>

namespace quil {

class CAppCommandLineInfo;

// A command line that asks for no window is answered before any window system is reached:
// the help or the version on the output, a usage error on the error stream. The process's
// exit status when the program ends with the answer; nothing when it starts as usual.
std::optional<int> AnswerWithoutWindow(const CAppCommandLineInfo& commandLine, QTextStream& out,
                                       QTextStream& err);

} // namespace quil
