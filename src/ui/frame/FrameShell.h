#pragma once

#include "app/QuilApp.h"
#include "document/Clock.h"

#include <QPointer>
#include <memory>

namespace quil {

class CMainFrame;
class QtUserPrompt;
class QuilApplication;
struct LocalSettings;

// Start-up's windowing side: creates the main frame with its document, opens the database
// named on the command line and logs the user in; then the list and the form show what the
// document holds.
class FrameShell : public AppShell {
public:
    FrameShell(QuilApplication& application, QtUserPrompt& prompt, LocalSettings& settings);
    ~FrameShell() override;
    FrameShell(const FrameShell&) = delete;
    FrameShell& operator=(const FrameShell&) = delete;

    bool CreateFrameAndDocument(const CAppCommandLineInfo& commandLine, bool createHidden) override;
    void ShowMainWindow(bool visible) override;

    CMainFrame* Frame() const;
    // Where the document writes the database it opened, at once; none keeps it in memory.
    void SetSettingsStore(CQuilApp::StoreFactory openStore) { openStore_ = std::move(openStore); }

private:
    // Whether a hidden window can be brought back through the tray icon.
    bool CanLiveInTray() const;

    QuilApplication& application_;
    QtUserPrompt& prompt_;
    LocalSettings& settings_;
    SystemClock clock_;
    CQuilApp::StoreFactory openStore_;
    // The failure guard may destroy the frame before the shell goes.
    QPointer<CMainFrame> frame_;
    // The mail after each save; it outlives the document, which the frame's end destroys.
};

} // namespace quil
