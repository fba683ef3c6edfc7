#pragma once

#include "app/FailureGuards.h"

#include <QApplication>
#include <QPointer>

namespace quil {

// The Qt application object. No exception may cross Qt's event dispatch, so every event is
// delivered under the message-loop guard, which reports the failure and decides whether the
// program can go on.
class QuilApplication : public QApplication {
    Q_OBJECT
public:
    QuilApplication(int& argc, char** argv);

    void SetMainWindow(QWidget* window) { mainWindow_ = window; }
    // Runs the event loop under the guard; returns the exit code.
    int RunGuardedLoop();

    bool notify(QObject* receiver, QEvent* event) override;

private:
    MessageLoopGuard guard_;
    QPointer<QWidget> mainWindow_;
};

} // namespace quil
