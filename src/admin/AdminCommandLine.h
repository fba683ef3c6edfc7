#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

class QCommandLineParser;

namespace quil {

// quillon-admin's command line as GNU tools have it: the options it knows, the help of the
// whole tool and of each command on the output, the version, and short usage errors on the
// error stream.
namespace admin_cli {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;

void AddOptions(QCommandLineParser& parser);

// Answers --help (of the tool, or of the command named before it) and --version; nothing when
// the command line asks for neither.
bool AnswerHelpOrVersion(const QCommandLineParser& parser, QTextStream& out);

// Says what was wrong and where the help is; returns the usage error's exit status.
int UsageError(QTextStream& err, const QString& what);

// Whether the words are a known command with the names it takes; says what is wrong if not.
bool CheckOperands(const QStringList& positional, QTextStream& err);

} // namespace admin_cli
} // namespace quil
