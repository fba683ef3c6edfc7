/*
 * Runs a shared tool line only once this workstation has approved it for the current database. An
 * approved line passes silently. A new or changed line is shown together with the program it would
 * really start. A Yes is stored and, when a persist callback was given, written out at once.
 */
#include "ToolApproval.h"

#include "ToolCommand.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/UserPrompt.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace quil {
namespace {

const char* ToolTitle(Tool tool) {
    return tool == Tool::Mail ? "mail" : "ZIP";
}

} // namespace

ToolApproval::ToolApproval(LocalSettings& settings, std::function<QString()> database,
                           std::function<void()> persist)
    : settings_(settings), database_(std::move(database)), persist_(std::move(persist)) {}

bool ToolApproval::MayRun(Tool tool, const QString& commandLine) {
    if (commandLine.isEmpty())
        return true;
    const QString database = database_();
    if (IsToolLineApproved(settings_, database, tool, commandLine))
        return true;
    // DefaultSecond makes No the default, so pressing Enter refuses the line.
    const int answer =
        Prompt().MessageBox(FormatMessage(msg::ApproveToolLine, ToolTitle(tool), commandLine,
                                          ResolvedToolProgram(commandLine)),
                            mb::YesNo | mb::IconWarning | mb::DefaultSecond);
    if (answer != answer::Yes) {
        Prompt().MessageBox(FormatMessage(msg::ToolLineNotApproved, ToolTitle(tool)),
                            mb::Ok | mb::IconInformation);
        return false;
    }
    ApproveToolLine(settings_, database, tool, commandLine);
    if (persist_)
        persist_();
    return true;
}

QString ResolvedToolProgram(const QString& commandLine) {
    const QString program = ToolCommand(commandLine).Program();
    QString found;
    // A bare name is looked up on the PATH, as the runner does. A path counts only when it is an
    // executable regular file, in line with the runner's rejection of directories.
    if (!program.contains(QLatin1Char('/')))
        found = QStandardPaths::findExecutable(program);
    else if (const QFileInfo file(program); file.isFile() && file.isExecutable())
        found = file.absoluteFilePath();
    // The name as written is still shown, so the user can see what the line asks for even when it
    // cannot run here.
    if (found.isEmpty())
        return QStringLiteral("\"%1\" (not found on this computer)").arg(program);
    return QStringLiteral("\"%1\"").arg(found);
}

} // namespace quil
