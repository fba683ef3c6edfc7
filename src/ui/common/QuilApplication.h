#pragma once

#include "base/FailureGuards.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace quil {

// The Qt application object. No exception may cross Qt's event dispatch, so every event is
// delivered under the message-loop guard, which reports the failure and decides whether the
// program can go on.
class QuilApplication : public QApplication {
    Q_OBJECT
public:
    QuilApplication(int& argc, char** argv);
    ~QuilApplication() override;

    void SetMainWindow(QWidget* window) { mainWindow_ = window; }
    // Runs the event loop under the guard; returns the exit code.
    int RunGuardedLoop();

    bool notify(QObject* receiver, QEvent* event) override;

    // Runs a command handler and reports its failure right there (RunCommandGuarded). Qt's
    // own code is built without unwinding support, so an exception must not travel back
    // through it; catching in notify is only the last line of defence.
    static void RunCommand(const std::function<void()>& command);

private:
    MessageLoopGuard guard_;
    QPointer<QWidget> mainWindow_;
};

} // namespace quil
