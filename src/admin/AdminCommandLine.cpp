/*
 * Holds the help texts and the command-line checks of quillon-admin. AddOptions declares the
 * options on a QCommandLineParser; once it has parsed, AnswerHelpOrVersion handles --help and
 * --version before any command runs, and CheckOperands checks the command word and its count of
 * operands. Both the per-command help and that count come from the kCommands table, so a command
 * without an entry there is refused as unknown. UsageError writes every command-line complaint in
 * one shape and yields kUsage.
 */
#include "AdminCommandLine.h"

#include "base/ProgramVersionNumbers.h"

#include <QCommandLineParser>
#include <QStringList>

namespace quil::admin_cli {
namespace {

// Printed for --help when no known command word comes first among the positional arguments.
const char* const kHelpText =
    "Usage: quillon-admin COMMAND FILE [options]\n"
    "Create, inspect, compact, convert, move and export Quillon databases from scripts.\n"
    "\n"
    "FILE is a database file or a PostgreSQL address (postgresql://host/dbname?user=name);\n"
    "the server's password comes from ~/.pgpass, PGPASSWORD or a service file.\n"
    "\n"
    "Commands:\n"
    "  create FILE [--workflow standard|simple]  create a new database file\n"
    "  info FILE                                 show version, counts, size, compaction and lock\n"
    "  compact FILE                              compact and repair, keeping numbered backups\n"
    "  convert FILE [--overwrite-backup]         convert an older database to the current version\n"
    "  recover FILE                              restore a database whose maintenance was\n"
    "                                            interrupted (see below)\n"
    "  migrate FILE URI                          copy a database file into an empty server\n"
    "                                            database (postgresql://...); the file stays\n"
    "  export FILE OUT --user LOGIN [--filter NAME] [--my-defects] [--view NAME]\n"
    "                                            write the defect list that user sees to OUT:\n"
    "                                            .csv, .xml, else tab-separated text; - for\n"
    "                                            text on standard output\n"
    "\n"
    "Options:\n"
    "  --workflow NAME       workflow of a new database: standard (default) or simple\n"
    "  --overwrite-backup    replace an existing FILE.bak when converting\n"
    "  --user LOGIN          export as the user with this login name\n"
    "  --filter NAME         export with this filter of the user's (own or public) switched on\n"
    "  --my-defects          export only the defects addressed to the user\n"
    "  --view NAME           sort as this view of the user's does (default: view 1)\n"
    "  -h, --help            show this help, or with a command before it that command's help\n"
    "  --version             show the version\n"
    "\n"
    "A compaction or creation that was interrupted (killed, power cut) leaves the database\n"
    "locked for every workstation; info then reports \"maintenance interrupted\". Restoring\n"
    "never happens by itself: run recover once you are sure that no other computer is still\n"
    "working on the database, since a network folder may not carry one computer's lock to\n"
    "another. recover exits with 0 when it restored the database, 1 when there was nothing\n"
    "to do or it refused (it then names the file at fault and changes nothing).\n"
    "\n"
    "Exit status: 0 on success, 1 when the command failed, 2 for a wrong command line.\n"
    "See quillon-admin(1).\n";

// One entry per command: its name, the operands its usage line names, and its own help text.
struct CommandHelp {
    const char* command;
    // Also sets the number of positional words the command takes: its spaces plus one, plus the
    // command word itself.
    const char* operands; // what follows the command, as the usage line names it
    const char* text;
};

// Find scans these in order and compares whole names, so the order of the entries does not matter.
const CommandHelp kCommands[] = {
    {"create", "FILE",
     "Usage: quillon-admin create FILE [--workflow standard|simple]\n"
     "Create a new database FILE with the chosen workflow (default: standard). A FILE that\n"
     "exists is moved to the trash first, with its attachment folder.\n"},
    {"info", "FILE",
     "Usage: quillon-admin info FILE\n"
     "Show the database's schema version, how many defects and users it holds, its size,\n"
     "whether a compaction is due, how many backups it keeps, and whether it is locked for\n"
     "maintenance.\n"},
    {"compact", "FILE",
     "Usage: quillon-admin compact FILE\n"
     "Compact and repair the database, keeping numbered backups of a file as the Global\n"
     "options say. Refused while anybody else works on it.\n"},
    {"convert", "FILE",
     "Usage: quillon-admin convert FILE [--overwrite-backup] [--workflow standard|simple]\n"
     "Convert a database of an older version to the current one, keeping FILE.bak. An\n"
     "existing FILE.bak is replaced only with --overwrite-backup. A file too old to have a\n"
     "workflow gets the one --workflow names.\n"},
    {"recover", "FILE",
     "Usage: quillon-admin recover FILE\n"
     "Restore a database whose compaction or creation was interrupted, from the copy the\n"
     "maintenance kept. Run it only when no other computer still works on the database.\n"
     "Exits with 0 when it restored the database, 1 when there was nothing to do or it\n"
     "refused.\n"},
    {"migrate", "FILE URI",
     "Usage: quillon-admin migrate FILE URI\n"
     "Copy the database FILE into the empty PostgreSQL database at URI\n"
     "(postgresql://host/dbname?user=name). The file stays as it is.\n"},
    {"export", "FILE OUT",
     "Usage: quillon-admin export FILE OUT --user LOGIN [--filter NAME] [--my-defects]\n"
     "                            [--view NAME]\n"
     "Write the defect list the user LOGIN sees to OUT: .csv and .xml by their extension,\n"
     "else tab-separated text; - writes text to standard output.\n"
     "  --filter NAME   with this filter of the user's (own or public) switched on\n"
     "  --my-defects    only the defects addressed to the user\n"
     "  --view NAME     sorted as this view of the user's (default: view 1)\n"},
};

// The comparison is exact and case-sensitive: "Create" is not found and gives nullptr.
const CommandHelp* Find(const QString& command) {
    for (const CommandHelp& help : kCommands)
        if (command == QLatin1String(help.command))
            return &help;
    return nullptr;
}

} // namespace

void AddOptions(QCommandLineParser& parser) {
    // Because of the default, value("workflow") gives "standard" when the option is absent, while
    // isSet still reports false.
    parser.addOption({QStringLiteral("workflow"), QStringLiteral("Workflow of a new database."),
                      QStringLiteral("name"), QStringLiteral("standard")});
    // Options given without a value name are flags, read with isSet.
    parser.addOption({QStringLiteral("overwrite-backup"), QStringLiteral("Replace FILE.bak.")});
    parser.addOption(
        {QStringLiteral("user"), QStringLiteral("Login name."), QStringLiteral("login")});
    parser.addOption(
        {QStringLiteral("filter"), QStringLiteral("Filter name."), QStringLiteral("name")});
    parser.addOption({QStringLiteral("my-defects"), QStringLiteral("Only my defects.")});
    parser.addOption(
        {QStringLiteral("view"), QStringLiteral("View name."), QStringLiteral("name")});
    // Two names for one option; isSet("help") is true for either -h or --help.
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Help.")});
    parser.addOption({QStringLiteral("version"), QStringLiteral("Version.")});
}

bool AnswerHelpOrVersion(const QCommandLineParser& parser, QTextStream& out) {
    // Help is checked first, so with both --help and --version only the help is printed.
    if (parser.isSet(QStringLiteral("help"))) {
        const QStringList words = parser.positionalArguments();
        // "quillon-admin compact --help" prints compact's text; an unknown or missing command word
        // falls back to the general text.
        const CommandHelp* command = words.isEmpty() ? nullptr : Find(words.first());
        out << (command ? command->text : kHelpText);
        return true;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        out << "quillon-admin " << version::kText << '\n';
        return true;
    }
    // Neither option was given: the caller goes on to check the command.
    return false;
}

// Returns kUsage so that a caller can return it directly as the exit status.
int UsageError(QTextStream& err, const QString& what) {
    err << "quillon-admin: " << what << '\n'
        << "Try 'quillon-admin --help' for more information.\n";
    return kUsage;
}

bool CheckOperands(const QStringList& positional, QTextStream& err) {
    if (positional.isEmpty()) {
        // The code UsageError returns is dropped here; the caller learns of the failure from
        // false.
        UsageError(err, QStringLiteral("missing command"));
        return false;
    }
    const CommandHelp* command = Find(positional.first());
    if (!command) {
        UsageError(err, QStringLiteral("unknown command '%1'").arg(positional.first()));
        return false;
    }
    // Counts the command word plus its operands: "FILE" has no space and gives 2, "FILE URI" has
    // one and gives 3. Options are not positional and are not counted.
    const qsizetype wanted = QString::fromLatin1(command->operands).count(QLatin1Char(' ')) + 2;
    // Only the exact count passes; both too few and too many words are refused.
    if (positional.size() == wanted)
        return true;
    // Too few words name the operands still needed, as in "migrate needs FILE URI"; too many name
    // the first extra word, at index wanted: "info a.db b.db" reports "unexpected 'b.db'".
    UsageError(err, positional.size() < wanted
                        ? QStringLiteral("%1 needs %2")
                              .arg(positional.first(), QLatin1String(command->operands))
                        : QStringLiteral("unexpected '%1'").arg(positional.at(wanted)));
    // The message has already gone to err in every failing case.
    return false;
}

} // namespace quil::admin_cli
