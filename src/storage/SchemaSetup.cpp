#include "SchemaSetup.h"

#include "DataConnection.h"
#include "DbQuery.h"
#include "DbReports.h"
#include "ScriptRunner.h"
#include "StagedFile.h"
#include "base/ContextTrace.h"
#include "base/ErrorRecord.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/Result.h"
#include "base/UserPrompt.h"

#include <QDir>
#include <QFileInfo>

namespace quil {
namespace {

struct ConversionStep {
    int targetVersion;
    int script; // 0: no conversion exists
};

// In order; a step whose target is not above the file's version is skipped.
constexpr ConversionStep kConversionSteps[] = {
    {1, 0}, {3, 197}, {4, 213}, {5, 214}, {6, 228}, {7, 237}, {8, 241}, {9, 254}, {10, 255},
};

const QString kVersionQuery = QStringLiteral("SELECT dbversion from versiontable");

bool KeepBackupCopy(const QString& path) {
    const QString backup = path + QStringLiteral(".bak");
    if ((QFileInfo::exists(backup) || QFileInfo(backup).isSymLink()) &&
        ShowMessage(msg::OverwriteBackup, mb::YesNo) != answer::Yes)
        return false;
    // The backup is on the disk, under its name, before the conversion changes the file.
    const QString whyNot = CopyWithAttributes(path, backup);
    if (whyNot.isEmpty())
        return true;
    Prompt().MessageBox(QStringLiteral("The backup \"%1\" could not be written: %2. The "
                                       "database was not converted and is unchanged.")
                            .arg(QDir::toNativeSeparators(backup), whyNot),
                        mb::Ok | mb::IconError);
    return false;
}

bool RunConversionSteps(db::Session& session, qint64 version,
                        const WorkflowChooser& chooseWorkflow) {
    qint64 current = version;
    for (const ConversionStep& step : kConversionSteps) {
        if (step.targetVersion <= current)
            continue;
        if (step.script == 0) {
            Prompt().MessageBox(QStringLiteral("This database version cannot be converted. Export "
                                               "all data, create a new database and import the "
                                               "data."),
                                mb::Ok);
            return false;
        }
        RunScriptResource(step.script, session, true);
        current = step.targetVersion;
    }
    // Files older than 6 have no workflow yet.
    if (version < 6)
        return chooseWorkflow(session);
    return true;
}

} // namespace

bool InitializeDatabase(const QString& path, const WorkflowChooser& chooseWorkflow) {
    ContextGuard context("initializing database");
    db::Session session;
    CHResult opened = session.Open(path);
    opened.Check();
    // One transaction: a new file is written to disk once, and completely or not at all.
    CHResult begun = session.BeginTransaction();
    begun.Check();
    RunScriptResource(190, session, true);
    RunScriptResource(191, session, true);
    // Creation goes on with an empty workflow when none could be loaded.
    chooseWorkflow(session);
    CHResult committed = session.Commit();
    committed.Check();
    return true;
}

bool ConvertDatabase(const QString& path, const WorkflowChooser& chooseWorkflow) {
    ContextGuard context("converting old database to current format");
    if (!KeepBackupCopy(path))
        return false;

    db::Session session;
    HRESULT result = session.Open(path);
    qint64 version = 0;
    if (Succeeded(result))
        result = db::QueryInteger(session, QStringLiteral("Select dbversion from versiontable"),
                                  version);
    if (Failed(result)) {
        ReportDbError(result);
        return false;
    }

    // Version 1 has no conversion to version 2; running the later scripts on it would change
    // a schema they were not written for.
    if (version == 1)
        version = 0;
    // The whole conversion is one transaction: a crash leaves the old version intact.
    if (Failed(result = session.BeginTransaction())) {
        ReportDbError(result);
        return false;
    }
    const bool converted = RunConversionSteps(session, version, chooseWorkflow);
    if (Failed(result = session.Commit())) {
        session.Abort();
        ReportDbError(result);
        return false;
    }
    return converted;
}

VersionClass ClassifyDatabaseVersion(db::Session& session, int& version) {
    qint64 stored = 0;
    if (Failed(db::QueryInteger(session, kVersionQuery, stored))) {
        ClearLastErrorRecord();
        return VersionClass::NotQuillon;
    }
    version = int(stored);
    if (version < EXPECTED_DB_VERSION)
        return VersionClass::TooOld;
    return version == EXPECTED_DB_VERSION ? VersionClass::Current : VersionClass::Newer;
}

VersionOutcome CheckDatabaseVersion(DataConnection& connection,
                                    const WorkflowChooser& chooseWorkflow) {
    int version = 0;
    switch (ClassifyDatabaseVersion(connection.GetDataConnection(RetryMode::InteractiveRetry),
                                    version)) {
    case VersionClass::Current:
        return VersionOutcome::Current;
    case VersionClass::NotQuillon:
        ShowMessage(msg::NotAQuillonDatabase, mb::Ok);
        return VersionOutcome::Refused;
    case VersionClass::Newer:
        ShowMessage(msg::DatabaseTooNew, mb::Ok);
        return VersionOutcome::Refused;
    case VersionClass::TooOld:
        break;
    }
    if (ShowMessage(msg::ConvertOldDatabase, mb::YesNo) != answer::Yes)
        return VersionOutcome::Refused;
    connection.CloseConnection();
    return ConvertDatabase(connection.DatabaseFileName(), chooseWorkflow)
               ? VersionOutcome::Converted
               : VersionOutcome::Refused;
}

} // namespace quil
