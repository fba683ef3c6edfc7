#pragma once

#include "base/UserPrompt.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QEventLoop;
class QLabel;
class QPushButton;
class QTimer;

namespace quil {

// Tells the user that the database cannot be reached and retries by itself when the countdown
// runs out. While the owner sleeps in the notification area it waits unseen, and it flashes the
// owner until the user looks at it.
class CDBRetryDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRetry = 1;
    static constexpr int kCancel = 2;
    static constexpr int kCountdownExpired = 4;
    static constexpr int kTickMs = 500;

    // owner may be null; an empty message shows the dialog's own text.
    CDBRetryDialog(int countdownSeconds, QWidget* owner, const QString& message);
    ~CDBRetryDialog() override;

    void SetIcon(RetryIcon icon);
    void SetOwnerFlashCount(int count);
    void SetHideWithOwner(bool hide);

    // Starts the countdown and the flashing and decides whether to wait unseen. exec() runs it;
    // it runs only once.
    void Initialise();
    // What the 500 ms timer does; public so the countdown can be driven without waiting.
    void Tick();

    int RemainingTicks() const { return remainingTicks_; }
    int OwnerFlashCount() const { return flashCount_; }
    // True while the dialog waits unseen because its owner is hidden or minimised.
    bool IsHiddenWithOwner() const { return hiddenWithOwner_; }

    // Runs modally in a loop of its own: hiding a dialog inside QDialog::exec() would end it,
    // and this one must be able to stay modal while unseen.
    int exec() override;
    void done(int result) override;
    // Escape and the close button cancel.
    void reject() override;

protected:
    // Draws attention to the owner; inverted is false for the last flash, which restores it.
    virtual void FlashOwner(bool inverted);

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool OwnerAway() const;
    void UpdateCountdown();
    void HideWithOwnerPopups();
    void ShowWithOwnerPopups();

    QPointer<QWidget> owner_;
    int countdownSeconds_;
    RetryIcon icon_ = RetryIcon::Information;
    int flashCount_ = 0;
    bool hideWithOwner_ = true;

    QLabel* iconLabel_;
    QLabel* messageLabel_;
    QLabel* countdownLabel_;
    QPushButton* retryButton_;
    QPushButton* cancelButton_;
    QTimer* timer_;

    QString countdownFormat_;
    int remainingTicks_ = 0;
    int expiryCode_ = kCountdownExpired;
    bool initialised_ = false;
    bool shownBefore_ = false;
    bool ownerWasVisible_ = false;
    bool hiddenWithOwner_ = false;
    bool minimised_ = false;
    QList<QPointer<QWidget>> hiddenPopups_;
    QEventLoop* loop_ = nullptr;
};

} // namespace quil
