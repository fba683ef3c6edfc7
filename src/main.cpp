#include "app/LocalSettings.h"
#include "app/QuilApp.h"
#include "base/Messages.h"
#include "ui/FrameShell.h"
#include "ui/QtUserPrompt.h"
#include "ui/QuilApplication.h"

#include <QSettings>

int main(int argc, char** argv) {
    quil::QuilApplication application(argc, argv);
    QCoreApplication::setOrganizationName(quil::CompanyKey());
    QCoreApplication::setApplicationName(quil::MessageText(57344));
    QGuiApplication::setDesktopFileName(QStringLiteral("quillon"));

    quil::QtUserPrompt prompt;
    quil::SetPrompt(&prompt);
    int exitCode = 0;
    {
        quil::FrameShell shell(application, prompt);
        shell.SetSettingsStore(&quil::CQuilApp::OpenDefaultStore);
        quil::CQuilApp quillon(&quil::CQuilApp::OpenDefaultStore);
        if (quillon.InitInstance(QCoreApplication::arguments().mid(1), shell, true))
            exitCode = application.RunGuardedLoop();
        exitCode = quillon.ExitInstance(exitCode);
    }
    quil::SetPrompt(nullptr);
    return exitCode;
}
