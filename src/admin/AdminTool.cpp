/*
 * Runs the admin tool's commands. RunAdminTool parses the arguments and answers help and version.
 * It then hands the operands to Run, which picks Create, Info, Compact, Convert, Export, recover
 * or migrate by the command's name. Create, Info, Compact, Convert and Export install a
 * non-interactive prompt, so the storage code's questions get preset answers and its output goes
 * to err. Compact, Convert and Export refuse a database locked for maintenance or a path that
 * holds no database, before anything opens it. Failures thrown by any command are caught in
 * RunAdminTool, printed without a server's password, and give exit status 1.
 */
#include "admin/AdminTool.h"
#include "admin/AdminCommandLine.h"
#include "admin/AdminExport.h"
#include "admin/AdminMigrate.h"
#include "admin/AdminRecover.h"
#include "workflow_mail/SelectWorkflow.h"

#include "base/ContextTrace.h"
#include "base/DatabaseAddress.h"
#include "base/ErrorRecord.h"
#include "base/HeadlessPrompt.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "storage/AutomationDate.h"
#include "storage/DataConnection.h"
#include "storage/DbQuery.h"
#include "storage/ForeignSchemaObjects.h"
#include "storage/Maintenance.h"
#include "storage/MaintenanceFiles.h"
#include "storage/SchemaSetup.h"
#include "storage/SystemSettings.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <exception>

namespace quil {
namespace {

using admin_cli::kFailure;
using admin_cli::kSuccess;
using admin_cli::kUsage;

// Installs a non-interactive prompt for the run of one command.
class ScopedPrompt {
public:
    // Whatever the prompt writes goes to the error stream, not the output.
    explicit ScopedPrompt(QTextStream& err) { prompt_.SetOutput(&err); }
    ScopedPrompt(const ScopedPrompt&) = delete;
    ScopedPrompt& operator=(const ScopedPrompt&) = delete;
    // Commands set the prompt's answers through Get before they call code that asks.
    HeadlessPrompt& Get() { return prompt_; }

private:
    HeadlessPrompt prompt_;
    // Members are built in the order they are declared, so prompt_ exists before scope_ installs
    // it, and it outlives the scope when both are destroyed.
    PromptScope scope_{prompt_};
};

// A file by its full path; a server address as given, since it means the same from anywhere.
QString DatabaseName(const QString& path) {
    return IsServerAddress(path) ? path : QFileInfo(path).absoluteFilePath();
}

// The engine's own texts may repeat the address they were given; what this tool prints never
// holds its password.
QString WithoutPassword(QString text, const QString& database) {
    // Only a server address is rewritten. Each occurrence of the address as given is replaced, so
    // a text that spells the address differently stays as it is.
    if (IsServerAddress(database))
        text.replace(database, DisplayAddress(database));
    return text;
}

// Returns true after printing the lock message when the database is locked for maintenance.
// Callers then return failure without opening it.
bool RefuseWhenLocked(const QString& path, QTextStream& err) {
    QString lockMessage;
    if (!IsLockedForMaintenance(path, lockMessage))
        return false;
    err << FormatMessage(msg::DatabaseLocked, lockMessage) << '\n';
    return true;
}

// Tells why the file at the path cannot be a database, before anything opens it: opening would
// leave the database's lock file beside whatever lies there. Empty for a database file.
QString WhyNoDatabase(const QString& path) {
    // There is no file to look at behind a server address: the server says at open what it has.
    if (IsServerAddress(path))
        return QString();
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("The database file does not exist: ") + path;
    // A folder or other non-file at the path is reported apart from a path that does not exist.
    if (!info.isFile())
        return QStringLiteral("The path is not a file: ") + path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The database file cannot be read: %1 (%2)")
            .arg(path, file.errorString());
    // Every database the engine writes begins with this; an empty file holds no database either.
    static const QByteArray kHeader("SQLite format 3", 16);
    // The literal's 16 bytes include its terminating zero, so the file's first 16 bytes must match
    // exactly. A file shorter than that reads fewer bytes and fails as well.
    if (file.read(kHeader.size()) != kHeader)
        return QStringLiteral("The file is not a database: ") + path;
    return QString();
}

// Returns true after printing WhyNoDatabase's reason, and false when there is none.
bool RefuseWhatIsNoDatabase(const QString& path, QTextStream& err) {
    const QString reason = WhyNoDatabase(path);
    if (reason.isEmpty())
        return false;
    err << reason << '\n';
    return true;
}

int Create(const QString& path, const QString& workflow, QTextStream& out, QTextStream& err) {
    ScopedPrompt prompt(err);
    // The workflow is checked before anything is opened. A name other than standard or simple is a
    // usage error, status 2.
    if (workflow != QLatin1String("standard") && workflow != QLatin1String("simple")) {
        err << "Unknown workflow \"" << workflow << "\": use standard or simple.\n";
        return kUsage;
    }
    // SelectWorkflow's question is answered with 1 for simple and 0 for standard.
    prompt.Get().SetWorkflowChoice(workflow == QLatin1String("simple") ? 1 : 0);
    const QString database = DatabaseName(path);
    DataConnection connection(database);
    TrashedFiles trashed;
    // Paths of an old database and attachment folder that creation moved aside come back in
    // trashed; each stays empty when nothing was moved.
    if (!CreateNewDatabase(connection, SelectWorkflow, &trashed))
        return kFailure;
    out << "Created " << DisplayAddress(database) << ".\n";
    if (!trashed.database.isEmpty())
        out << "The old database was moved to the trash: " << trashed.database << '\n';
    if (!trashed.attachmentRoot.isEmpty())
        out << "The old attachment folder was moved to the trash: " << trashed.attachmentRoot
            << '\n';
    return kSuccess;
}

// Names what the file's schema holds besides Quillon's own (a trigger runs on every member's
// writes), so that an administrator sees it; nothing when there is nothing.
void ListForeignSchemaObjects(db::Session& session, QTextStream& out, QTextStream& err) {
    std::vector<SchemaObject> foreign;
    // A failed comparison is reported on err, but Info still goes on and succeeds.
    if (Failed(FindForeignSchemaObjects(session, foreign))) {
        const std::optional<ErrorRecord> record = TakeLastErrorRecord();
        err << "The schema cannot be compared with Quillon's own: "
            << (record ? record->description : QStringLiteral("the comparison failed")) << '\n';
        return;
    }
    if (foreign.empty())
        return;
    out << "schema objects Quillon does not make:\n";
    for (const SchemaObject& object : foreign)
        out << "  " << object.kind << ' ' << object.name
            << (object.table.isEmpty() ? QString() : QStringLiteral(" on ") + object.table) << '\n';
}

// Reports a database without changing it. A locked database is only described, and that still
// counts as success. Otherwise the path is checked, the database is opened without retry, and its
// version is classified. Only a database of the current version gets the compaction and backup
// lines.
int Info(const QString& path, QTextStream& out, QTextStream& err) {
    ScopedPrompt prompt(err);
    const QString absolute = DatabaseName(path);
    const bool onServer = IsServerAddress(absolute);
    if (onServer)
        out << "database: " << DisplayAddress(absolute) << '\n';
    QString lockMessage;
    // The lock is checked before the file check, so a database under maintenance is described
    // without being opened.
    if (IsLockedForMaintenance(absolute, lockMessage)) {
        DescribeMaintenanceLock(absolute, lockMessage, out);
        return kSuccess;
    }
    if (RefuseWhatIsNoDatabase(absolute, err))
        return kFailure;
    DataConnection connection(absolute);
    db::Session& session = connection.GetDataConnection(RetryMode::NoRetry);
    int version = 0;
    switch (ClassifyDatabaseVersion(session, version)) {
    case VersionClass::NotQuillon:
        err << MessageText(msg::NotAQuillonDatabase) << '\n';
        return kFailure;
    case VersionClass::Newer:
        out << "schema version: " << version << '\n';
        err << MessageText(msg::DatabaseTooNew) << '\n';
        return kFailure;
    // An older database is still reported; its version line then ends in "(conversion needed)".
    case VersionClass::TooOld:
    case VersionClass::Current:
        break;
    }
    out << "schema version: " << version
        << (version < EXPECTED_DB_VERSION ? " (conversion needed)" : "") << '\n';
    for (const char* table : {"defectlist", "stakeholder"}) {
        qint64 count = 0;
        // A table whose count query fails is left out without any message.
        if (Succeeded(db::QueryInteger(
                session, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)),
                count)))
            out << table << " rows: " << count << '\n';
    }
    // The size is read for a server too, because the compaction check below uses it.
    const std::uint32_t size = GetDatabaseFileSize(connection);
    // A server database is no file: its size and backups are the server's.
    if (!onServer)
        out << "file size: " << size << " bytes\n";
    if (version == EXPECTED_DB_VERSION) {
        // Read without writing: a file without a settings row counts as just compacted.
        SystemSettings settings;
        db::Query row;
        if (Succeeded(
                row.Open(session, QStringLiteral("SELECT BackupsToKeep, SizeAfterLastCompress, "
                                                 "DateOfLastCompress, CompressEveryNDays, "
                                                 "CompressGrowthFactor FROM SystemSettings"))) &&
            row.MoveNext() == hr::Ok) {
            settings.BackupsToKeep = row.Value(0).toInt();
            settings.SizeAfterLastCompress = row.Value(1).toUInt();
            settings.DateOfLastCompress = row.Value(2).toDouble();
            settings.CompressEveryNDays = row.Value(3).toInt();
            settings.CompressGrowthFactor = row.Value(4).toInt();
        } else {
            settings.SizeAfterLastCompress = size;
            settings.DateOfLastCompress = AutomationNow();
        }
        // Both sides use AutomationNow(). Without a settings row, the last compaction is now at
        // the current size, so compaction comes out as not due.
        out << "compaction due: " << (CompactionDue(settings, size, AutomationNow()) ? "yes" : "no")
            << '\n';
        if (onServer)
            out << "backups: kept by the database server, not by Quillon\n";
        else
            out << "backups kept: " << settings.BackupsToKeep << '\n';
    }
    if (!onServer)
        ListForeignSchemaObjects(session, out, err);
    // Reaching this line means the lock check above found no lock.
    out << "locked for maintenance: no\n";
    return kSuccess;
}

// Refuses a locked path or one that holds no database, then records the file's size. It opens the
// database once without retry and closes it again before CompactAndRepair runs. Last it reports
// the sizes and the backup.
int Compact(const QString& path, QTextStream& out, QTextStream& err) {
    ScopedPrompt prompt(err);
    const QString absolute = DatabaseName(path);
    if (RefuseWhenLocked(absolute, err) || RefuseWhatIsNoDatabase(absolute, err))
        return kFailure;
    const bool onServer = IsServerAddress(absolute);
    // A server has no file size; the 0 is never printed.
    const qint64 before = onServer ? 0 : QFileInfo(absolute).size();
    DataConnection connection(absolute);
    // A file that cannot be opened fails here with its reason, not through the retry question
    // the compaction asks a user at the screen.
    connection.GetDataConnection(RetryMode::NoRetry);
    connection.CloseConnection();
    if (!CompactAndRepair(connection))
        return kFailure;
    if (onServer) {
        out << "Compacted " << DisplayAddress(absolute)
            << "; backups are the database server's own.\n";
        return kSuccess;
    }
    // The compaction read the number of backups to keep; the newest one is the file as it was.
    const int backups = connection.Settings().BackupsToKeep;
    // Example: with 3 backups to keep and the file /d/x.db, the text reads "the backup is
    // /d/x.db.1". With 0, it says no backup was taken.
    out << "Compacted " << absolute << " from " << before << " to " << QFileInfo(absolute).size()
        << " bytes; "
        << (backups > 0 ? QStringLiteral("the backup is %1.1").arg(absolute)
                        : QStringLiteral("no backup was taken (backups to keep: %1)").arg(backups))
        << ".\n";
    return kSuccess;
}

// Classifies the version over a short-lived connection and closes it. Only a database that is too
// old is converted. A current one returns success and is left unchanged.
int Convert(const QString& path, bool overwriteBackup, const QString& workflow, QTextStream& out,
            QTextStream& err) {
    ScopedPrompt prompt(err);
    const QString absolute = DatabaseName(path);
    if (RefuseWhenLocked(absolute, err) || RefuseWhatIsNoDatabase(absolute, err))
        return kFailure;
    // The yes/no question takes the overwrite-backup option. Unlike in Create, any workflow name
    // other than simple is accepted here and gives choice 0.
    prompt.Get().SetAnswer(mb::YesNo, overwriteBackup ? answer::Yes : answer::No);
    prompt.Get().SetWorkflowChoice(workflow == QLatin1String("simple") ? 1 : 0);
    DataConnection connection(absolute);
    int version = 0;
    const VersionClass found =
        ClassifyDatabaseVersion(connection.GetDataConnection(RetryMode::NoRetry), version);
    // The connection is closed before ConvertDatabase, which gets the path rather than the
    // connection.
    connection.CloseConnection();
    switch (found) {
    case VersionClass::NotQuillon:
        err << MessageText(msg::NotAQuillonDatabase) << '\n';
        return kFailure;
    case VersionClass::Newer:
        err << MessageText(msg::DatabaseTooNew) << '\n';
        return kFailure;
    case VersionClass::Current:
        out << "The database already has the current version " << version << ".\n";
        return kSuccess;
    case VersionClass::TooOld:
        break;
    }
    if (!ConvertDatabase(absolute, SelectWorkflow))
        return kFailure;
    out << "Converted from version " << version << " to version " << EXPECTED_DB_VERSION << ".\n";
    return kSuccess;
}

// A missing --user is reported before the prompt is installed and before the path is looked at. It
// is therefore a usage error even for a locked or absent database.
int Export(const QCommandLineParser& parser, const QString& path, const QString& output,
           QTextStream& out, QTextStream& err) {
    ListExportRequest request;
    request.databasePath = DatabaseName(path);
    // The third operand; "-" sends text-format output to out instead of a file.
    request.outputPath = output;
    request.login = parser.value(QStringLiteral("user"));
    request.filterName = parser.value(QStringLiteral("filter"));
    request.myDefects = parser.isSet(QStringLiteral("my-defects"));
    request.viewName = parser.value(QStringLiteral("view"));
    if (request.login.isEmpty()) {
        return admin_cli::UsageError(err, QStringLiteral("export needs --user LOGIN"));
    }
    ScopedPrompt prompt(err);
    if (RefuseWhenLocked(request.databasePath, err) ||
        RefuseWhatIsNoDatabase(request.databasePath, err))
        return kFailure;
    return ExportDefectList(request, out, err) ? kSuccess : kFailure;
}

// positional[1], and positional[2] for migrate and export, are indexed without a size check. This
// relies on CheckOperands having accepted the words.
int Run(const QCommandLineParser& parser, QTextStream& out, QTextStream& err) {
    const QStringList positional = parser.positionalArguments();
    if (!admin_cli::CheckOperands(positional, err))
        return kUsage;
    const QString& command = positional[0];
    const QString& file = positional[1];
    if (command == QLatin1String("create"))
        return Create(file, parser.value(QStringLiteral("workflow")), out, err);
    if (command == QLatin1String("info"))
        return Info(file, out, err);
    if (command == QLatin1String("compact"))
        return Compact(file, out, err);
    if (command == QLatin1String("recover"))
        return RecoverDatabase(file, out, err);
    if (command == QLatin1String("convert"))
        return Convert(file, parser.isSet(QStringLiteral("overwrite-backup")),
                       parser.value(QStringLiteral("workflow")), out, err);
    if (command == QLatin1String("migrate"))
        return MigrateToServer(file, positional[2], out, err);
    // Every accepted command not matched above ends up here.
    return Export(parser, file, positional[2], out, err);
}

} // namespace

// Parses the arguments and answers help or version. It then runs the command inside handlers that
// turn each thrown failure into text on err and exit status 1. A parse error is a usage error,
// status 2.
int RunAdminTool(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QCommandLineParser parser;
    admin_cli::AddOptions(parser);
    if (!parser.parse(arguments))
        return admin_cli::UsageError(err, parser.errorText());
    if (admin_cli::AnswerHelpOrVersion(parser, out))
        return kSuccess;
    const QStringList positional = parser.positionalArguments();
    // The database operand is read before Run so the handlers can strip its password. It is empty
    // when there are fewer than two operands.
    const QString database = positional.size() > 1 ? positional[1] : QString();
    try {
        return Run(parser, out, err);
    } catch (const database_unavailable&) {
        // The program's own text guesses at the network; here the engine's reason is known.
        const std::optional<ErrorRecord> record = TakeLastErrorRecord();
        if (record && !record->description.isEmpty())
            err << "The database cannot be opened: "
                << WithoutPassword(record->description, database) << '\n';
        else
            err << MessageText(msg::DatabaseUnreachable) << '\n';
    } catch (CHResult& result) {
        result.MarkHandled();
        // The code is printed as eight hex digits; for example, a code of 5 prints 0x00000005.
        err << FormatText("A database error has occurred (0x%08lx).\n",
                          static_cast<unsigned long>(std::uint32_t(result.RawValue().Code())));
        if (const std::optional<ErrorRecord> record = TakeLastErrorRecord())
            err << WithoutPassword(record->description, database) << '\n';
        // The error record and the context trace both pass through WithoutPassword, since either
        // may repeat the address.
        err << WithoutPassword(TakeContextTrace(true), database);
    } catch (const std::exception& e) {
        err << "Operation failed - \n"
            << WithoutPassword(QString::fromUtf8(e.what()), database) << '\n'
            << WithoutPassword(TakeContextTrace(true), database);
    }
    // Only the catch paths reach this line.
    return kFailure;
}

} // namespace quil
