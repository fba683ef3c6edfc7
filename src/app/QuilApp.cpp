/*
 * Runs the application's start-up and exit around the workstation settings. Start-up parses the
 * command line, loads the settings from the factory's store, and has the shell create and show the
 * window. A start-up that fails marks the settings as unsaved, and exit writes them back only when
 * that mark is not set.
 */
#include "QuilApp.h"

#include "base/FailureGuards.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "workstation/LocalSettings.h"

#include <QSettings>

namespace quil {

CQuilApp::CQuilApp(LocalSettings& settings, StoreFactory openStore)
    : settings_(settings), openStore_(std::move(openStore)) {}

// A per-user, native-format store keyed by CompanyKey and the application title.
std::unique_ptr<QSettings> CQuilApp::OpenDefaultStore() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, CompanyKey(),
                                       MessageText(msg::ApplicationTitle));
}

bool CQuilApp::InitInstance(const QStringList& arguments, AppShell& shell, bool startedNormal) {
    const GuardedOutcome outcome =
        RunGuarded([&] { return StartUp(arguments, shell, startedNormal); });
    // True only when the guard reports status 1 and start-up itself returned true.
    return outcome.status == 1 && outcome.result;
}

bool CQuilApp::StartUp(const QStringList& arguments, AppShell& shell, bool startedNormal) {
    commandLine_.ParseCommandLine(arguments);
    LocalSettings& settings = settings_;
    // The settings must be loaded before createHidden reads mainWindowIsVisible below.
    LoadLocalSettings(settings, *openStore_());

    // A program that lives in the notification area starts without a window.
    const bool createHidden = settings.mainWindowIsVisible == 0 && startedNormal;
    if (!shell.CreateFrameAndDocument(commandLine_, createHidden)) {
        // A failed start must not overwrite the stored settings, so ExitInstance skips the save.
        settings.skipSettingsSaveOnExit = true;
        return false;
    }
    shell.ShowMainWindow(settings.mainWindowIsVisible != 0);
    return true;
}

int CQuilApp::ExitInstance(int exitCode) {
    LocalSettings& settings = settings_;
    if (!settings.skipSettingsSaveOnExit) {
        // The save runs under the same guard; its outcome is ignored, and the given exit code is
        // returned as it came.
        RunGuarded([&] { return SaveLocalSettings(settings, *openStore_()); });
    }
    return exitCode;
}

} // namespace quil
