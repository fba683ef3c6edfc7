/*
 * Decides from a parsed command line whether the program answers on the console and ends. It
 * checks a usage error first, then help, then version, and each answer carries its own exit
 * status.
 */
#include "CommandLineAnswer.h"

#include "app/AppCommandLineInfo.h"
#include "base/ProgramVersionNumbers.h"

namespace quil {
namespace {

// These statuses match what the help text promises: 0 for an answer, 2 for a wrong command line.
constexpr int kSuccess = 0;
constexpr int kUsage = 2;

const char* const kHelpText =
    "Usage: quillon [OPTION]... [DATABASE]\n"
    "Track the defects of a team in a database the team shares.\n"
    "\n"
    "DATABASE is a database file (.quil) or a PostgreSQL address\n"
    "(postgresql://host/dbname?user=name). Without one, Quillon asks which database to\n"
    "open or create; holding Shift at start opens the database administration instead.\n"
    "\n"
    "Options:\n"
    "  -autologin[=LOGIN]  log in as LOGIN without the login dialog; without =LOGIN, as\n"
    "                      the login name of this computer's user\n"
    "  -h, --help          show this help and exit\n"
    "      --version       show the version and exit\n"
    "  --                  what follows is the database, even when it starts with \"-\"\n"
    "\n"
    "Exit status: 0 when the program ended (also when no database was opened),\n"
    "2 for a wrong command line.\n"
    "\n"
    "See quillon(1) and the user guide in /usr/share/doc/quillon.\n";

} // namespace

std::optional<int> AnswerWithoutWindow(const CAppCommandLineInfo& commandLine, QTextStream& out,
                                       QTextStream& err) {
    // A usage error wins even when help was asked as well, so "--help -x" prints only the error
    // and ends with 2.
    if (!commandLine.usageError.isEmpty()) {
        err << "quillon: " << commandLine.usageError << '\n'
            << "Try 'quillon --help' for more information.\n";
        return kUsage;
    }
    if (commandLine.showHelp) {
        out << kHelpText;
        return kSuccess;
    }
    // Help is checked before version, so when both are given only the help is printed.
    if (commandLine.showVersion) {
        out << "quillon " << version::kText << '\n';
        return kSuccess;
    }
    // Nothing here means the window starts as usual.
    return std::nullopt;
}

} // namespace quil
