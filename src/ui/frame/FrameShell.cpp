/*
 * Builds the main window and its document at start-up, then shows or hides it.
 * CreateFrameAndDocument wires the prompt to the new frame: the tray's connection display, the
 * main window and a dialog hold that asks the document. It then creates the document, which the
 * frame's destructor later deletes, and opens the database. Its lambdas capture copies of the
 * QPointer frame or document, so a callback that runs after either is destroyed finds null and
 * does nothing. The destructor clears the prompt's hooks before deleting the frame, so the prompt
 * keeps no callback into it.
 */
#include "FrameShell.h"

#include "MainFrame.h"
#include "TrayIconController.h"
#include "document/DefectDoc.h"
#include "document/MailNotifier.h"
#include "ui/common/QuilApplication.h"
#include "ui/dialogs/QtUserPrompt.h"
#include "workflow_mail/MailDelivery.h"
#include "workstation/LocalSettings.h"

#include <QSettings>

namespace quil {

FrameShell::FrameShell(QuilApplication& application, QtUserPrompt& prompt, LocalSettings& settings)
    : application_(application), prompt_(prompt), settings_(settings) {}

FrameShell::~FrameShell() {
    prompt_.SetConnectionHook({});
    prompt_.SetDialogHold({});
    prompt_.SetMainWindow(nullptr);
    delete frame_;
}

bool FrameShell::CreateFrameAndDocument(const CAppCommandLineInfo& commandLine, bool createHidden) {
    frame_ = new CMainFrame(prompt_, settings_);
    frame_->SetSettingsStore(openStore_);
    application_.SetMainWindow(frame_);
    prompt_.SetMainWindow(frame_);
    prompt_.SetConnectionHook([frame = frame_](ConnectionState state) {
        if (frame)
            frame->Tray().ShowConnection(state);
    });
    DocumentSetup setup;
    setup.openSettingsStore = openStore_;
    setup.listStreams = true;
    setup.makeNotifier = [openStore = openStore_,
                          &settings = settings_](const MailSources& sources) {
        return std::make_unique<MailNotifier>(
            sources, settings, nullptr, MailNotifier::TransportFactory{}, [openStore, &settings] {
                if (openStore)
                    SaveToolApprovals(settings, *openStore());
            });
    };
    setup.mailReminder = [frame = frame_, &settings = settings_] {
        CheckMailConfiguration(settings.mail.method, [frame] {
            if (frame)
                frame->PostOptionsCommand();
        });
    };
    auto* doc = new CDefectDoc(*frame_, clock_, settings_, prompt_, std::move(setup), frame_);
    prompt_.SetDialogHold(
        [doc = QPointer<CDefectDoc>(doc)] { return doc ? doc->DialogOpen() : ScopedCount(); });
    frame_->SetDocument(doc);
    frame_->ApplyStoredPlacement();
    // Start hidden only when the tray can bring the window back; otherwise the request to hide is
    // ignored.
    if (createHidden && CanLiveInTray())
        frame_->hide();
    // On failure the frame and document stay created but InitialUpdate is skipped.
    if (!doc->OpenDatabase(commandLine.fileName, commandLine.autoLoginUser))
        return false;
    frame_->InitialUpdate();
    return true;
}

void FrameShell::ShowMainWindow(bool visible) {
    if (!frame_)
        return;
    // A window that cannot live in the tray is always shown, even when visible is false.
    frame_->setVisible(visible || !CanLiveInTray());
    if (frame_->isVisible()) {
        frame_->repaint();
        frame_->activateWindow();
    }
}

CMainFrame* FrameShell::Frame() const {
    return frame_;
}

bool FrameShell::CanLiveInTray() const {
    return settings_.systray && TrayIconController::Available();
}

} // namespace quil
