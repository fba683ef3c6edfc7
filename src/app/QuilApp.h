#pragma once

#include "app/AppCommandLineInfo.h"

#include <QStringList>
#include <functional>
#include <memory>

class QSettings;

namespace quil {

// What start-up asks of the windowing side: create the frame with its document for the
// command line (false when the document could not be opened), and show or hide it.
struct LocalSettings;

class AppShell {
public:
    virtual ~AppShell() = default;
    virtual bool CreateFrameAndDocument(const CAppCommandLineInfo& commandLine,
                                        bool createHidden) = 0;
    virtual void ShowMainWindow(bool visible) = 0;
};

// The application: command line, local settings, and the order of start-up and exit.
class CQuilApp {
public:
    using StoreFactory = std::function<std::unique_ptr<QSettings>()>;

    // The settings are this workstation's: loaded at start, written at exit.
    CQuilApp(LocalSettings& settings, StoreFactory openStore);

    // Runs start-up under its guard; true when the message loop is to run.
    // startedNormal: the process was asked to show its window in the normal state.
    bool InitInstance(const QStringList& arguments, AppShell& shell, bool startedNormal);
    // Writes the local settings unless that was ruled out; returns the exit code.
    int ExitInstance(int exitCode);

    const CAppCommandLineInfo& CommandLine() const { return commandLine_; }
    const QString& AutoLoginUser() const { return commandLine_.autoLoginUser; }
    void ClearAutoLoginUser() { commandLine_.autoLoginUser.clear(); }

    // The per-user store of the local settings.
    static std::unique_ptr<QSettings> OpenDefaultStore();

private:
    bool StartUp(const QStringList& arguments, AppShell& shell, bool startedNormal);

    LocalSettings& settings_;
    StoreFactory openStore_;
    CAppCommandLineInfo commandLine_;
};

} // namespace quil
