#include "admin/AdministrationCommands.h"
#include "workflow_mail/SelectWorkflow.h"

#include "base/ContextTrace.h"
#include "base/UserPrompt.h"
#include "storage/DataConnection.h"
#include "storage/Maintenance.h"

namespace quil {
namespace {

FileChoice DatabaseFileChoice(FileChoice::Mode mode, const QString& initialName) {
    FileChoice choice;
    choice.mode = mode;
    choice.initialName = initialName;
    choice.filter = QStringLiteral("*.quil|*.quil|*.mdb|*.mdb||");
    choice.defaultSuffix = QStringLiteral("quil");
    choice.overwritePrompt = mode == FileChoice::Mode::Save;
    return choice;
}

} // namespace

void AdministrationCommands::CreateNew() {
    const std::optional<QString> path =
        Prompt().ChooseFile(DatabaseFileChoice(FileChoice::Mode::Save, "./default.quil"));
    if (!path)
        return;
    chosenPath_ = *path;
    DataConnection connection(*path);
    CreateNewDatabase(connection, SelectWorkflow);
}

void AdministrationCommands::Repair() {
    ContextGuard context("compacting database");
    const std::optional<QString> path =
        Prompt().ChooseFile(DatabaseFileChoice(FileChoice::Mode::Open, QString()));
    if (!path)
        return;
    WaitCursor waitCursor;
    DataConnection connection(*path);
    CompactAndRepair(connection);
}

bool AdministrationCommands::Open() {
    const std::optional<QString> path =
        Prompt().ChooseFile(DatabaseFileChoice(FileChoice::Mode::Open, "./*.quil"));
    if (!path)
        return false;
    chosenPath_ = *path;
    return true;
}

} // namespace quil
