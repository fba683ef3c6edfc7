/*
 * Asks whether to retry an operation on a busy database. The dialog runs modally in its own event
 * loop and ends with kRetry, kCancel or, when its countdown runs out, kCountdownExpired.
 * Initialise, called by exec, starts a 500 ms timer whose Tick counts down, refreshes the seconds
 * shown and flashes the owner. While the owner is hidden or minimised, the dialog hides itself
 * along with the owner's non-modal child windows, and an event filter on the owner brings them
 * back when the owner returns. Minimising the dialog likewise takes the owner down with it. The
 * destructor ends the loop and restores the owner and the hidden windows.
 */
#include "DBRetryDialog.h"

#include "base/Messages.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace quil {
namespace {

const char* const kBuiltInText =
    "The database is in use by another user. The operation cannot be completed at this "
    "time.\n\nPress \"Retry\" to try the operation again or\n\"Cancel\" to abort the current "
    "operation.";

} // namespace

// Only these title-bar hints are set, so the dialog gets the minimise button that changeEvent
// reacts to.
CDBRetryDialog::CDBRetryDialog(int countdownSeconds, QWidget* owner, const QString& message)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      owner_(owner), countdownSeconds_(countdownSeconds), iconLabel_(new QLabel(this)),
      messageLabel_(
          new QLabel(message.isEmpty() ? QString::fromUtf8(kBuiltInText) : message, this)),
      countdownLabel_(new QLabel(QStringLiteral("Automatically retrying in %d sec."), this)),
      retryButton_(new QPushButton(QStringLiteral("&Retry"), this)),
      cancelButton_(new QPushButton(QStringLiteral("Cancel"), this)), timer_(new QTimer(this)) {
    setWindowTitle(QStringLiteral("Quillon - Notification"));
    iconLabel_->setObjectName(QStringLiteral("icon"));               // 1063
    messageLabel_->setObjectName(QStringLiteral("messageText"));     // 1061
    countdownLabel_->setObjectName(QStringLiteral("countdownText")); // 1062
    retryButton_->setObjectName(QStringLiteral("retryButton"));      // 1
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));    // 2
    // The text may quote a file name or a database's text: never read as markup.
    messageLabel_->setTextFormat(Qt::PlainText);
    messageLabel_->setWordWrap(true);
    messageLabel_->setMinimumWidth(360);
    countdownLabel_->setAlignment(Qt::AlignCenter);
    iconLabel_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    retryButton_->setDefault(true);
    SetIcon(RetryIcon::Information);

    auto* top = new QHBoxLayout;
    top->addWidget(iconLabel_);
    top->addWidget(messageLabel_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(retryButton_);
    buttons->addWidget(cancelButton_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(countdownLabel_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(retryButton_, &QPushButton::clicked, this, [this] { done(kRetry); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { done(kCancel); });
    timer_->setInterval(kTickMs);
    connect(timer_, &QTimer::timeout, this, &CDBRetryDialog::Tick);

    if (owner_) {
        owner_->installEventFilter(this);
        // The owner may go first (it is also our parent): never touch it afterwards.
        connect(owner_, &QObject::destroyed, this, [this] { owner_ = nullptr; });
    }
}

CDBRetryDialog::~CDBRetryDialog() {
    timer_->stop();
    // Exiting the loop lets a running exec return; exec then finds through its QPointer that the
    // dialog is gone and returns kCancel.
    if (loop_)
        loop_->exit();
    if (!owner_)
        return;
    owner_->removeEventFilter(this);
    // A main window sent away on our behalf comes back when we go.
    if (ownerWasVisible_ && !owner_->isVisible()) {
        if (minimised_)
            owner_->showMinimized();
        else
            owner_->show();
    }
    // Popups come back only while the owner is on screen, so they never appear over a hidden or
    // minimised owner.
    if (owner_->isVisible() && !owner_->isMinimized()) {
        for (const QPointer<QWidget>& popup : std::as_const(hiddenPopups_))
            if (popup)
                popup->show();
    }
}

void CDBRetryDialog::SetIcon(RetryIcon icon) {
    icon_ = icon;
    const QStyle::StandardPixmap which =
        icon == RetryIcon::Error ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxInformation;
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    iconLabel_->setPixmap(style()->standardIcon(which, nullptr, this).pixmap(size, size));
}

void CDBRetryDialog::SetOwnerFlashCount(int count) {
    flashCount_ = count;
}

void CDBRetryDialog::SetHideWithOwner(bool hide) {
    hideWithOwner_ = hide;
}

void CDBRetryDialog::Initialise() {
    if (initialised_)
        return;
    initialised_ = true;
    countdownFormat_ = countdownLabel_->text();
    // Two ticks per second: 30 seconds give 60 ticks.
    remainingTicks_ = countdownSeconds_ * 2;
    expiryCode_ = kCountdownExpired;
    timer_->start();
    // Half of the ticks invert the caption and half restore it.
    flashCount_ *= 2;
    UpdateCountdown();
    ownerWasVisible_ = owner_ && owner_->isVisible();
    // If the owner is already away, the dialog starts hidden and exec does not show it.
    if (hideWithOwner_ && OwnerAway())
        HideWithOwnerPopups();
}

void CDBRetryDialog::Tick() {
    --remainingTicks_;
    // done stops the timer and ends the loop; the countdown and flashing below still run for this
    // last tick.
    if (remainingTicks_ <= 0)
        done(expiryCode_);
    UpdateCountdown();
    // Once the user has seen the dialog there is no need to keep calling for attention.
    if (isActiveWindow() && flashCount_ != 0)
        flashCount_ = 1;
    // With SetOwnerFlashCount(3), Initialise makes the count 6. The ticks at 6 down to 2 flash
    // with inverted true and the tick at 1 flashes with false, after which the count is 0 and
    // flashing stops.
    if (flashCount_ >= 1) {
        if (owner_)
            FlashOwner(flashCount_ > 1);
        --flashCount_;
    }
}

int CDBRetryDialog::exec() {
    Initialise();
    setWindowModality(Qt::ApplicationModal);
    setResult(0);
    if (!hiddenWithOwner_)
        show();
    QEventLoop loop;
    loop_ = &loop;
    const QPointer<CDBRetryDialog> self(this);
    // The dialog may be deleted while the loop runs, for instance together with its owner; the
    // QPointer detects that, and no member is touched afterwards.
    loop.exec(QEventLoop::DialogExec);
    if (!self)
        return kCancel;
    loop_ = nullptr;
    return result() == 0 ? kCancel : result();
}

void CDBRetryDialog::done(int result) {
    timer_->stop();
    QDialog::done(result);
    // Exiting the loop is what makes exec return, since exec runs a loop of its own rather than
    // QDialog's.
    if (loop_)
        loop_->exit();
}

void CDBRetryDialog::reject() {
    done(kCancel);
}

void CDBRetryDialog::FlashOwner(bool inverted) {
    // The desktop's own attention request ends by itself after the tick; nothing to undo.
    if (inverted && owner_)
        QApplication::alert(owner_, kTickMs);
}

void CDBRetryDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    const bool first = !shownBefore_;
    shownBefore_ = true;
    // The first show decides whether to wait unseen. The hiding is queued so that it runs after
    // the show has finished, and the flag is cleared so that later shows take the focus.
    if (first && hideWithOwner_) {
        hideWithOwner_ = false;
        if (OwnerAway())
            QMetaObject::invokeMethod(
                this, [this] { HideWithOwnerPopups(); }, Qt::QueuedConnection);
        return;
    }
    activateWindow();
    retryButton_->setFocus();
}

void CDBRetryDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (isMinimized() && !minimised_) {
        minimised_ = true;
        // Without an owner there is nothing to bring the dialog back: it stays minimised.
        if (!owner_)
            return;
        // An owner that was visible is minimised with the dialog; one that was hidden from the
        // start is only hidden again.
        if (ownerWasVisible_)
            owner_->showMinimized();
        else
            owner_->hide();
        QMetaObject::invokeMethod(
            this, [this] { HideWithOwnerPopups(); }, Qt::QueuedConnection);
    } else if (!isMinimized() && minimised_) {
        minimised_ = false;
        if (!owner_)
            return;
        // Clearing only the minimised bit keeps a maximised owner maximised when it comes back.
        owner_->setWindowState(owner_->windowState() & ~Qt::WindowMinimized);
        owner_->show();
        ShowWithOwnerPopups();
    }
}

bool CDBRetryDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == owner_ && hiddenWithOwner_ &&
        (event->type() == QEvent::Show || event->type() == QEvent::WindowStateChange)) {
        // The user brought the main window back: so comes the question still waiting.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Queued so that the owner's new state has settled before it is checked; a
                // minimise reported as WindowStateChange leaves the dialog hidden.
                if (hiddenWithOwner_ && !OwnerAway())
                    ShowWithOwnerPopups();
            },
            Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

bool CDBRetryDialog::OwnerAway() const {
    return owner_ && (!owner_->isVisible() || owner_->isMinimized());
}

void CDBRetryDialog::UpdateCountdown() {
    // Only even tick counts show a value, so the seconds change once a second: 10 ticks show 5, 9
    // leaves the label alone, 8 shows 4.
    if (remainingTicks_ % 2 == 0)
        countdownLabel_->setText(FormatText(countdownFormat_, remainingTicks_ / 2));
}

void CDBRetryDialog::HideWithOwnerPopups() {
    if (owner_) {
        // Modal windows are left alone: hiding one would end its own loop.
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows) {
            if (window != this && window->parentWidget() == owner_ && window->isVisible() &&
                !window->isModal()) {
                window->hide();
                // Kept as a QPointer, so a window deleted while hidden is skipped when the popups
                // come back.
                hiddenPopups_.append(window);
            }
        }
    }
    hiddenWithOwner_ = true;
    hide();
}

void CDBRetryDialog::ShowWithOwnerPopups() {
    hiddenWithOwner_ = false;
    // Cleared so that the next minimise of the dialog is handled as a new one.
    minimised_ = false;
    for (const QPointer<QWidget>& popup : std::as_const(hiddenPopups_))
        if (popup)
            popup->show();
    hiddenPopups_.clear();
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

} // namespace quil
