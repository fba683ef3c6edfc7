#pragma once

#include "TrayState.h"
#include "base/ConnectionState.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace quil {

// Which of the two pictures the notification area shows.
enum class TrayIconKind { Normal, Attention };

// The notification area as the tray logic sees it: one icon that is added, changed or removed.
// An empty tooltip leaves the one shown unchanged.
class TrayIconSink {
public:
    virtual ~TrayIconSink() = default;
    virtual void Add(TrayIconKind icon, const QString& tooltip) = 0;
    virtual void Change(TrayIconKind icon, const QString& tooltip) = 0;
    virtual void Remove() = 0;
    // Whether the icon sits in a notification area that exists, where a click can bring a
    // hidden window back. Many desktops have none.
    virtual bool InNotificationArea() const = 0;
};

// The frame's notification-area icon: its states (tray::State), the blinking that announces
// new entries, and whether the icon is shown at all.
class TrayIconController : public QObject {
    Q_OBJECT
public:
    static constexpr int kBlinkIntervalMs = 500;
    static constexpr int kBlinkCycles = 10;
    static constexpr int kTooltipLength = 63;

    // Shows the icon through the desktop's system tray.
    explicit TrayIconController(QObject* parent = nullptr);
    // Shows the icon through the given sink (tests record what is sent).
    explicit TrayIconController(std::unique_ptr<TrayIconSink> sink, QObject* parent = nullptr);
    ~TrayIconController() override;

    // The one routine that talks to the notification area. The states come as numbers from
    // the frame; a number that is no tray::State changes nothing.
    void SetTrayIcon(int state, const QString& tooltip, bool add);
    // Remembers the state and shows it when the icon is in the notification area.
    void SetTrayState(int state, const QString& tooltip = {});
    // Shows the database connection's state: the normal picture while connected, the
    // attention picture with a tooltip that says why while not.
    void ShowConnection(ConnectionState state);
    // Puts the icon into the notification area with the remembered state, or removes it.
    void ShowTrayIcon(bool on);
    // The menu a right click on the icon opens; the frame keeps it.
    void SetContextMenu(QMenu* menu);

    bool IsShown() const { return shown_; }
    // Whether closing may hide the window: the icon is on and in a notification area that
    // exists. Otherwise only the hotkey or a kill would bring the window back.
    bool CanHoldWindow() const;
    tray::State State() const { return state_; }
    bool IsBlinking() const { return blinkTimer_.isActive(); }

    // One step of the blinking; the blink timer calls it every half second.
    void BlinkStep();

    static bool Available();

signals:
    // The icon was clicked with the left button.
    void leftClicked();

private:
    void StopBlinking();

    std::unique_ptr<TrayIconSink> sink_;
    QSystemTrayIcon* systemIcon_ = nullptr;
    QTimer blinkTimer_;
    tray::State state_ = tray::Removed;
    int blinkCounter_ = 0;
    bool shown_ = false;
};

} // namespace quil
