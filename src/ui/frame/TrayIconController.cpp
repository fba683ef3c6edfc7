/*
 * Drives the notification-area icon as a small state machine over tray::State. Every change goes
 * through SetTrayIcon, which picks the picture, tells the sink to add, change or remove the icon,
 * and stores the state that comes next. SetTrayState and ShowConnection only remember a state
 * while the icon is hidden. Blinking works through the timer: each timeout resends the stored
 * state, and since each blink state stores its opposite, every resend flips the picture.
 */
#include "TrayIconController.h"

#include "base/MessageIds.h"
#include "base/Messages.h"

#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace quil {

namespace {

// The desktop's system tray. Desktops without one simply show nothing.
class SystemTraySink final : public TrayIconSink {
public:
    explicit SystemTraySink(QSystemTrayIcon* icon)
        : icon_(icon), normal_(QStringLiteral(":/icons/tray-normal.svg")),
          attention_(QStringLiteral(":/icons/tray-attention.svg")) {}

    void Add(TrayIconKind icon, const QString& tooltip) override {
        Change(icon, tooltip);
        icon_->show();
    }
    void Change(TrayIconKind icon, const QString& tooltip) override {
        icon_->setIcon(icon == TrayIconKind::Attention ? attention_ : normal_);
        // An empty tooltip keeps the shown one; BlinkStep relies on this by passing an empty text.
        if (!tooltip.isEmpty())
            icon_->setToolTip(tooltip);
    }
    void Remove() override { icon_->hide(); }
    bool InNotificationArea() const override {
        return QSystemTrayIcon::isSystemTrayAvailable() && icon_->isVisible();
    }

private:
    QSystemTrayIcon* icon_;
    QIcon normal_;
    QIcon attention_;
};

} // namespace

// Delegates with no sink so the timer is set up there, then installs the system-tray sink; the
// icon is a child of this object and is deleted with it.
TrayIconController::TrayIconController(QObject* parent) : TrayIconController(nullptr, parent) {
    systemIcon_ = new QSystemTrayIcon(this);
    sink_ = std::make_unique<SystemTraySink>(systemIcon_);
    connect(systemIcon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    emit leftClicked();
            });
}

TrayIconController::TrayIconController(std::unique_ptr<TrayIconSink> sink, QObject* parent)
    : QObject(parent), sink_(std::move(sink)) {
    blinkTimer_.setInterval(kBlinkIntervalMs);
    connect(&blinkTimer_, &QTimer::timeout, this, &TrayIconController::BlinkStep);
}

TrayIconController::~TrayIconController() = default;

bool TrayIconController::Available() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool TrayIconController::CanHoldWindow() const {
    return shown_ && sink_->InNotificationArea();
}

void TrayIconController::SetContextMenu(QMenu* menu) {
    if (systemIcon_ != nullptr)
        systemIcon_->setContextMenu(menu);
}

void TrayIconController::StopBlinking() {
    blinkTimer_.stop();
    blinkCounter_ = 0;
}

void TrayIconController::SetTrayIcon(int requested, const QString& tooltip, bool add) {
    // Resend stands for the stored state, which may be a StartBlinking that SetTrayState stored
    // while the icon was hidden; showing the icon then starts the blinking.
    if (requested == tray::Resend)
        requested = state_;
    if (requested < tray::Removed || requested > tray::BlinkNormal)
        return; // not a state of the icon: keep the one there is
    const auto state = static_cast<tray::State>(requested);

    TrayIconKind icon = TrayIconKind::Normal;
    tray::State next = state;
    switch (state) {
    // The post-decrement tests the old count: with kBlinkCycles 10, counts 10 down to 1 keep
    // blinking, and the eleventh BlinkNormal step, finding 0, stops the timer and leaves the
    // steady attention picture.
    case tray::BlinkNormal:
        icon = TrayIconKind::Attention;
        next = tray::BlinkAttention;
        if (blinkCounter_-- == 0) {
            StopBlinking();
            next = tray::Attention;
        }
        break;
    case tray::BlinkAttention:
        next = tray::BlinkNormal;
        break;
    case tray::StartBlinking:
        // Resets the count even while blinking already runs, so new entries restart the full
        // cycle.
        blinkCounter_ = kBlinkCycles;
        blinkTimer_.start();
        icon = TrayIconKind::Attention;
        next = tray::BlinkAttention;
        break;
    default:
        // A steady state ends any blinking, also during its last cycle when the counter is
        // already used up but the timer still runs.
        if (blinkCounter_ != 0 || blinkTimer_.isActive())
            StopBlinking();
        if (state == tray::Attention)
            icon = TrayIconKind::Attention;
        break;
    }

    const QString tip = tooltip.left(kTooltipLength);
    // Tests the resolved state, so a Resend of a stored Removed removes the icon as well, whatever
    // add says.
    if (state == tray::Removed)
        sink_->Remove();
    else if (add)
        sink_->Add(icon, tip);
    else
        sink_->Change(icon, tip);
    // Stores the follow-up step, not the requested one; this is what makes the next Resend advance
    // the blinking.
    state_ = next;
}

void TrayIconController::SetTrayState(int state, const QString& tooltip) {
    // Unlike SetTrayIcon this accepts Resend, which stores nothing and only replays the stored
    // state.
    if (state < tray::Removed || state > tray::Resend)
        return; // not a state of the icon: keep the one there is
    if (state != tray::Resend)
        state_ = static_cast<tray::State>(state);
    if (shown_)
        SetTrayIcon(state, tooltip, false);
}

void TrayIconController::ShowConnection(ConnectionState state) {
    switch (state) {
    case ConnectionState::Connected:
        SetTrayState(tray::Normal, MessageText(msg::ApplicationTitle));
        break;
    case ConnectionState::Retrying:
        SetTrayState(tray::Attention, MessageText(msg::DatabaseOffline));
        break;
    case ConnectionState::NotConnected:
        SetTrayState(tray::Attention, QStringLiteral("Quillon: not connected to the database"));
        break;
    }
}

void TrayIconController::ShowTrayIcon(bool on) {
    // Hiding stores Removed through SetTrayIcon, so the next show starts from Normal; add is true
    // only on the first show, later shows just resend.
    tray::State state = tray::Removed;
    if (on)
        state = state_ != tray::Removed ? tray::Resend : tray::Normal;
    SetTrayIcon(state, MessageText(msg::ApplicationTitle), on && !shown_);
    shown_ = on;
}

void TrayIconController::BlinkStep() {
    // A timeout can still come after a steady state was stored, for instance by SetTrayState while
    // the icon was hidden, which leaves the timer running.
    if (state_ != tray::BlinkAttention && state_ != tray::BlinkNormal) {
        StopBlinking(); // the icon left the blinking meanwhile
        return;
    }
    SetTrayIcon(tray::Resend, {}, false);
}

} // namespace quil
