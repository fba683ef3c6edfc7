#include "QuilApplication.h"

#include <QEvent>
#include <QWidget>

namespace quil {

QuilApplication::QuilApplication(int& argc, char** argv)
    : QApplication(argc, argv), guard_({[this] {
                                            // Destroying the main window ends the loop normally.
                                            if (mainWindow_)
                                                mainWindow_->deleteLater();
                                            QCoreApplication::exit(0);
                                        },
                                        [](int exitCode) { QCoreApplication::exit(exitCode); }}) {
    SetCommandFailureGuard(&guard_);
}

QuilApplication::~QuilApplication() {
    SetCommandFailureGuard(nullptr);
}

int QuilApplication::RunGuardedLoop() {
    const int exitCode = guard_.Run([] { return QApplication::exec(); });
    // A main window the guard destroyed after a failure goes now that the loop has ended.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return exitCode;
}

void QuilApplication::RunCommand(const std::function<void()>& command) {
    RunCommandGuarded(command);
}

bool QuilApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        guard_.HandleCurrentException();
        return false;
    }
}

} // namespace quil
