#include "SendMailCommand.h"

#include "MainFrame.h"
#include "document/DefectDoc.h"
#include "document/ManualMailBatch.h"
#include "ui/defect/SendMailDialog.h"
#include "ui/defect/SendProgressDialog.h"

#include <QCoreApplication>
#include <memory>

namespace quil {
namespace {

// The send dialog, then the progress dialog from the first mail on. The main window is
// disabled while the mails go and enabled again when the batch ends, however it ends.
class MailBatchWindow : public ManualMailWindow {
public:
    explicit MailBatchWindow(CMainFrame& frame) : frame_(frame) {}
    ~MailBatchWindow() override {
        if (!progress_)
            return;
        frame_.setEnabled(true);
        frame_.EndMailBatch();
    }
    MailBatchWindow(const MailBatchWindow&) = delete;
    MailBatchWindow& operator=(const MailBatchWindow&) = delete;

    bool ChooseRecipients(SendDialogHistory& choices) override {
        CSendMailDialog dialog(choices, &frame_);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        dialog.ReadChoices(choices);
        return true;
    }
    void ShowSending(int index, int total) override {
        if (!progress_)
            Begin(total);
        progress_->ShowSent(index);
        QCoreApplication::processEvents();
    }
    bool StopRequested() const override { return progress_ && progress_->StopRequested(); }

private:
    void Begin(int total) {
        progress_ = std::make_unique<CSendProgressDialog>(total, &frame_);
        frame_.setEnabled(false);
        // Only the progress dialog answers meanwhile: a window of its own, it may be enabled.
        progress_->setEnabled(true);
        frame_.BeginMailBatch(progress_.get());
        progress_->show();
    }

    CMainFrame& frame_;
    std::unique_ptr<CSendProgressDialog> progress_;
};

} // namespace

void SendMailForSelection(CDefectDoc& doc, CMainFrame& frame) {
    MailBatchWindow window(frame);
    doc.SendMailForSelection(window);
}

} // namespace quil
