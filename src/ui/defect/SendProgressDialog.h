#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace quil {

// "sending mails...": how many of the mails are sent, and a Cancel that only asks to stop
// once the mail in progress is done. Shown without blocking the sending loop.
class CSendProgressDialog : public QDialog {
    Q_OBJECT
public:
    CSendProgressDialog(int total, QWidget* parent = nullptr);
    void ShowSent(int sent);
    bool StopRequested() const { return stopRequested_; }
    // The batch stops once the mail in progress is done, as after Cancel.
    void RequestStop() { stopRequested_ = true; }

protected:
    void reject() override;

private:
    int total_;
    QProgressBar* bar_;
    QLabel* line_;
    bool stopRequested_ = false;
};

} // namespace quil
