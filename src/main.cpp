#include "app/LocalSettings.h"
#include "app/QuilApp.h"
#include "base/Messages.h"
#include "ui/MainFrame.h"
#include "ui/QtUserPrompt.h"
#include "ui/QuilApplication.h"

#include <QPointer>
#include <QSettings>

namespace {

// Creates the main frame. The document that opens the database and logs the user in plugs in
// here, before the frame is shown.
class FrameShell : public quil::AppShell {
public:
    FrameShell(quil::QuilApplication& application, quil::QtUserPrompt& prompt)
        : application_(application), prompt_(prompt) {}
    ~FrameShell() override { delete frame_; }
    FrameShell(const FrameShell&) = delete;
    FrameShell& operator=(const FrameShell&) = delete;

    bool CreateFrameAndDocument(const quil::CAppCommandLineInfo&, bool createHidden) override {
        frame_ = new quil::CMainFrame();
        application_.SetMainWindow(frame_);
        prompt_.SetMainWindow(frame_);
        frame_->ApplyStoredPlacement();
        if (createHidden)
            frame_->hide();
        return true;
    }

    void ShowMainWindow(bool visible) override {
        if (!frame_)
            return;
        frame_->setVisible(visible);
        if (visible)
            frame_->repaint();
    }

private:
    quil::QuilApplication& application_;
    quil::QtUserPrompt& prompt_;
    // The failure guard may destroy the frame before the shell goes.
    QPointer<quil::CMainFrame> frame_;
};

} // namespace

int main(int argc, char** argv) {
    quil::QuilApplication application(argc, argv);
    QCoreApplication::setOrganizationName(quil::CompanyKey());
    QCoreApplication::setApplicationName(quil::MessageText(57344));

    quil::QtUserPrompt prompt;
    quil::SetPrompt(&prompt);
    FrameShell shell(application, prompt);
    quil::CQuilApp quillon(&quil::CQuilApp::OpenDefaultStore);

    int exitCode = 0;
    if (quillon.InitInstance(QCoreApplication::arguments().mid(1), shell, true))
        exitCode = application.RunGuardedLoop();
    exitCode = quillon.ExitInstance(exitCode);
    quil::SetPrompt(nullptr);
    return exitCode;
}
