#pragma once

#include <QString>
#include <QStringList>

namespace quil {

// The process command line: an optional database (a path or a server address, taken as
// written), the flag autologin[=name], and the flags version and help (also written with two
// dashes, help also as -h). Any other flag is a usage error.
class CAppCommandLineInfo {
public:
    enum class ShellCommand { FileNew, FileOpen };

    // One token; a flag arrives without its leading "-" or "/".
    void ParseParam(const QString& token, bool isFlag, bool isLast);

    // Splits the arguments (without the program name) into tokens and parses each.
    void ParseCommandLine(const QStringList& arguments);

    ShellCommand shellCommand = ShellCommand::FileNew;
    QString fileName;
    QString autoLoginUser;
    // Only the version or the help is asked for: the program prints it and ends.
    bool showVersion = false;
    bool showHelp = false;
    // What was wrong with the command line ("unknown option '-x'"); empty when nothing was.
    QString usageError;
};

} // namespace quil
