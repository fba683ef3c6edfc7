/*
 * Loads and stores the single row of the SystemSettings table into the DataConnection's
 * SystemSettings, and decides from it whether the database is due for compaction. Records are
 * built by column position: kColumns fixes positions 0 to 7, a server database adds the attachment
 * root at 8, and MakeRecord, ToRecord and FromRecord must keep that order. TransferSystemSettings
 * both reads and writes through a table rowset, creating the row when the table is empty.
 * NeedsCompacting reloads the row and hands it to CompactionDue.
 */
#include "SystemSettings.h"

#include "AutomationDate.h"
#include "DataConnection.h"
#include "DbQuery.h"
#include "DbSession.h"
#include "DbTableRowset.h"
#include "ServerMaintenance.h"
#include "base/Check.h"
#include "base/ContextTrace.h"
#include "base/DatabaseAddress.h"
#include "base/MessageIds.h"
#include "base/Messages.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>

namespace quil {
namespace {

// Each name's index here is the position the records use; moving or inserting a name shifts every
// field after it.
const QStringList kColumns = {
    QStringLiteral("BackupsToKeep"),        QStringLiteral("SizeAfterLastCompress"),
    QStringLiteral("DateOfLastCompress"),   QStringLiteral("CompressEveryNDays"),
    QStringLiteral("CompressGrowthFactor"), QStringLiteral("email_template"),
    QStringLiteral("compressionTool"),      QStringLiteral("sendmailTool")};
// Only the server schema has it: a file keeps its attachments beside itself.
const QString kAttachmentRoot = QStringLiteral("attachmentroot");

QStringList Columns(bool server) {
    return server ? kColumns + QStringList{kAttachmentRoot} : kColumns;
}

db::Record MakeRecord(bool server) {
    std::vector<db::FieldSpec> fields = {
        {kColumns[0], db::FieldKind::Integer},
        {kColumns[1], db::FieldKind::Integer},
        {kColumns[2], db::FieldKind::Real},
        {kColumns[3], db::FieldKind::Integer},
        {kColumns[4], db::FieldKind::Integer},
        {kColumns[5], db::FieldKind::Text, SystemSettings::kTemplateBuffer},
        {kColumns[6], db::FieldKind::Text, SystemSettings::kToolBuffer},
        {kColumns[7], db::FieldKind::Text, SystemSettings::kToolBuffer}};
    if (server)
        fields.push_back({kAttachmentRoot, db::FieldKind::Text, SystemSettings::kFolderBuffer});
    return db::Record(fields);
}

db::Record ToRecord(const SystemSettings& s, bool server) {
    db::Record record = MakeRecord(server);
    record.SetInteger(0, s.BackupsToKeep);
    record.SetInteger(1, s.SizeAfterLastCompress);
    record.SetReal(2, s.DateOfLastCompress);
    record.SetInteger(3, s.CompressEveryNDays);
    record.SetInteger(4, s.CompressGrowthFactor);
    record.SetText(5, s.email_template);
    record.SetText(6, s.compressionTool);
    record.SetText(7, s.sendmailTool);
    if (server)
        record.SetText(8, s.attachmentRoot);
    return record;
}

SystemSettings FromRecord(const db::Record& record, bool server) {
    SystemSettings s;
    // Each value is cast to the struct's 32-bit field type; mayChangeSharedOptions keeps its
    // default here and is set separately.
    s.BackupsToKeep = std::int32_t(record.Integer(0));
    s.SizeAfterLastCompress = std::uint32_t(record.Integer(1));
    s.DateOfLastCompress = record.Real(2);
    s.CompressEveryNDays = std::int32_t(record.Integer(3));
    s.CompressGrowthFactor = std::int32_t(record.Integer(4));
    s.email_template = record.Text(5);
    s.compressionTool = record.Text(6);
    s.sendmailTool = record.Text(7);
    if (server)
        s.attachmentRoot = record.Text(8);
    return s;
}

CHResult CheckedResult(HRESULT result) {
    CHResult holder = result;
    holder.MarkHandled();
    return holder;
}

enum class Direction { Load, Save };

// Asked of the server rather than guessed from a failed write: the options sheet shows the
// shared page read-only to a user who may not change it.
HRESULT ReadSharedOptionsRight(db::Session& session, SystemSettings& settings) {
    qint64 writable = 0;
    const HRESULT result = db::QueryInteger(
        session,
        QStringLiteral("SELECT CASE WHEN has_table_privilege('systemsettings', 'UPDATE') "
                       "THEN 1 ELSE 0 END"),
        writable);
    settings.mayChangeSharedOptions = writable != 0;
    return result;
}

// Reads or writes the settings row, opening the connection only for this when it was closed.
HRESULT TransferSystemSettings(DataConnection& connection, Direction direction) {
    const bool wasClosed = !connection.IsConnected();
    db::Session& session = connection.GetDataConnection(RetryMode::InteractiveRetry);
    SystemSettings& settings = connection.Settings();
    // A load starts from the defaults, so a missing row is created with them.
    if (direction == Direction::Load)
        settings = SystemSettings();
    const bool server = session.Traits().server;

    db::TableRowset rows;
    HRESULT result = rows.Open(session, QStringLiteral("SystemSettings"), Columns(server));
    if (Succeeded(result))
        result = rows.MoveFirst();
    // An empty table gets a row: on load the defaults stamped with the current time and size, so
    // age and growth count from now; on save the settings as they stand.
    if (result == hr::EndOfRowset) {
        if (direction == Direction::Load) {
            settings.DateOfLastCompress = AutomationNow();
            settings.SizeAfterLastCompress = GetDatabaseSize(connection);
        }
        result = rows.Insert(ToRecord(settings, server));
    } else if (Succeeded(result)) {
        if (direction == Direction::Load) {
            db::Record record = MakeRecord(server);
            result = rows.Read(record);
            if (Succeeded(result))
                settings = FromRecord(record, server);
        } else {
            result = rows.SetData(ToRecord(settings, server));
        }
    }
    // Only a server reports the right; a file keeps the true that the reset above gave.
    if (Succeeded(result) && direction == Direction::Load && server)
        result = ReadSharedOptionsRight(session, settings);
    // Closing only what this call opened leaves a caller's open connection as it was.
    if (wasClosed)
        connection.CloseConnection();
    // The default template is put in after the row was read or written, so this call never stores
    // it.
    if (settings.email_template.isEmpty())
        settings.email_template = MessageText(msg::DefaultMailTemplate);
    return result;
}

} // namespace

CHResult LoadSystemSettings(DataConnection& connection) {
    ContextGuard context("Load system settings");
    return CheckedResult(TransferSystemSettings(connection, Direction::Load));
}

CHResult SaveSystemSettings(DataConnection& connection) {
    ContextGuard context("Save system settings");
    return CheckedResult(TransferSystemSettings(connection, Direction::Save));
}

SharedOptions SharedOptionsOf(const SystemSettings& settings) {
    SharedOptions options;
    options.CompressEveryNDays = settings.CompressEveryNDays;
    options.CompressGrowthFactor = settings.CompressGrowthFactor;
    options.BackupsToKeep = settings.BackupsToKeep;
    options.email_template = settings.email_template;
    options.sendmailTool = settings.sendmailTool;
    options.compressionTool = settings.compressionTool;
    options.attachmentRoot = settings.attachmentRoot;
    return options;
}

CHResult SaveSharedOptions(DataConnection& connection, const SharedOptions& options) {
    ContextGuard context("Save system settings");
    const bool wasClosed = !connection.IsConnected();
    // Taking the session here keeps the connection open across both loads and the update, so the
    // inner calls never close it; it is closed once at the end if it was closed on entry.
    db::Session& session = connection.GetDataConnection(RetryMode::InteractiveRetry);
    // Reading first makes the row when there is none yet.
    HRESULT result = TransferSystemSettings(connection, Direction::Load);
    // No WHERE clause: every row is set, which is the one row the load found or made; the
    // compaction size and date are left out, so another workstation's values stay.
    QString update = QStringLiteral("UPDATE SystemSettings SET CompressEveryNDays = ?, "
                                    "CompressGrowthFactor = ?, BackupsToKeep = ?, "
                                    "email_template = ?, sendmailTool = ?, compressionTool = ?");
    db::Params values = {options.CompressEveryNDays, options.CompressGrowthFactor,
                         options.BackupsToKeep,      options.email_template,
                         options.sendmailTool,       options.compressionTool};
    // Column and value are appended together so that placeholders and values keep the same order.
    if (session.Traits().server) {
        update += QStringLiteral(", ") + kAttachmentRoot + QStringLiteral(" = ?");
        values.push_back(options.attachmentRoot);
    }
    if (Succeeded(result))
        result = session.Execute(update, values);
    if (Succeeded(result))
        result = TransferSystemSettings(connection, Direction::Load);
    if (wasClosed)
        connection.CloseConnection();
    return CheckedResult(result);
}

std::uint32_t GetDatabaseFileSize(const DataConnection& connection) {
    ContextGuard context("getting database file size");
    if (IsServerAddress(connection.DatabaseFileName()))
        return ServerDatabaseSize(connection.DatabaseFileName());
    const QFileInfo info(connection.DatabaseFileName());
    if (!info.exists()) {
        // ENOENT is put in errno for the failed check that follows to report.
        errno = ENOENT;
        CBResult found = false;
        found.Check();
    }
    // The size must fit the 32-bit result: 4,294,967,295 bytes at most.
    check::assertion(info.size() <= qint64(UINT32_MAX),
                     "GetFileExInfoStandard returns filesize > 4GB, which is not supported");
    return std::uint32_t(info.size());
}

std::uint32_t GetDatabaseSize(DataConnection& connection) {
    // A server whose connection is closed falls through to GetDatabaseFileSize, which asks the
    // server itself.
    if (IsServerAddress(connection.DatabaseFileName()) && connection.IsConnected())
        return ServerDatabaseSize(connection.GetDataConnection(RetryMode::InteractiveRetry));
    return GetDatabaseFileSize(connection);
}

bool CompactionDue(SystemSettings& settings, std::uint32_t fileSize, double now) {
    bool due = false;
    // With DateOfLastCompress 45000.0 and CompressEveryNDays 7, compaction is due once now passes
    // 45007.0; a value below 1 turns this rule off.
    if (settings.CompressEveryNDays >= 1)
        due = now > settings.DateOfLastCompress + settings.CompressEveryNDays;
    if (settings.CompressGrowthFactor >= 1) {
        // The clamp is written back into the settings, even when age has decided already. Factor 1
        // gives a limit of 1.5, 2 gives 2.0, 4 and above give 3.0: with 100,000,000 bytes after
        // the last compaction and factor 2, a file above 200,000,000 bytes is due.
        settings.CompressGrowthFactor = std::min(settings.CompressGrowthFactor, 4);
        const double limit = 1.0 + 0.5 * settings.CompressGrowthFactor;
        if (!due)
            due = double(fileSize) > double(settings.SizeAfterLastCompress) * limit;
    }
    return due;
}

bool NeedsCompacting(DataConnection& connection) {
    ContextGuard context("bool NeedsCompacting()");
    LoadSystemSettings(connection).IgnoreBecause("an unreadable row leaves the defaults in force");
    SystemSettings& settings = connection.Settings();
    // The size is read only when the age has not decided already.
    const double now = AutomationNow();
    const bool dueByAge = settings.CompressEveryNDays >= 1 &&
                          now > settings.DateOfLastCompress + settings.CompressEveryNDays;
    // A size of 0 is passed only when age has decided already or the growth rule is off, and in
    // both cases CompactionDue never compares it.
    const std::uint32_t size =
        dueByAge || settings.CompressGrowthFactor < 1 ? 0 : GetDatabaseSize(connection);
    return CompactionDue(settings, size, now);
}

} // namespace quil
