/*
 * Parses the command line before any Qt application object exists, so help, version and a wrong
 * command line are answered on the console and end the process with their code. Otherwise it
 * builds the application and names it for QSettings and the desktop. It installs the prompt and
 * runs the application inside a frame shell.
 */
#include "app/AppCommandLineInfo.h"
#include "app/CommandLineAnswer.h"
#include "app/QuilApp.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "ui/common/QuilApplication.h"
#include "ui/dialogs/QtUserPrompt.h"
#include "ui/frame/FrameShell.h"
#include "workstation/LocalSettings.h"

#include <QSettings>
#include <QTextStream>
#include <optional>

namespace {

// Skips argv[0], the program's own path, and decodes each remaining argument with the local 8-bit
// encoding.
QStringList ArgumentsAfterTheProgram(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char** argv) {
    // The help, the version and a wrong command line need no display.
    quil::CAppCommandLineInfo commandLine;
    commandLine.ParseCommandLine(ArgumentsAfterTheProgram(argc, argv));
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (const std::optional<int> answered = quil::AnswerWithoutWindow(commandLine, out, err))
        return *answered;

    quil::QuilApplication application(argc, argv);
    // The organization and application names decide where QSettings keeps this application's
    // values.
    QCoreApplication::setOrganizationName(quil::CompanyKey());
    QCoreApplication::setApplicationName(quil::MessageText(quil::msg::ApplicationTitle));
    QGuiApplication::setDesktopFileName(QStringLiteral("quillon"));

    // This workstation's settings, handed to whatever reads or keeps them.
    quil::LocalSettings& settings = quil::TheLocalSettings();
    quil::QtUserPrompt prompt(settings);
    // Declared before the inner block, so it is destroyed after the shell and the application that
    // use the prompt.
    const quil::PromptScope promptInForce(prompt);
    int exitCode = 0;
    {
        quil::FrameShell shell(application, prompt, settings);
        shell.SetSettingsStore(&quil::CQuilApp::OpenDefaultStore);
        quil::CQuilApp quillon(settings, &quil::CQuilApp::OpenDefaultStore);
        if (quillon.InitInstance(QCoreApplication::arguments().mid(1), shell, true))
            exitCode = application.RunGuardedLoop();
        // ExitInstance runs even when InitInstance failed, and its result replaces the code: 0 if
        // the loop never ran.
        exitCode = quillon.ExitInstance(exitCode);
    }
    return exitCode;
}
