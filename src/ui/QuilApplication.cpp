/*
 * Delivers every event inside a try block and hands any escaped exception to the message-loop
 * guard, which also runs the event loop; the guard gets two exits, one that ends normally and one
 * with a given exit code.
 */
#include "QuilApplication.h"

#include <QWidget>

namespace quil {

QuilApplication::QuilApplication(int& argc, char** argv)
    : QApplication(argc, argv), guard_({[this] {
                                            // Destroying the main window ends the loop normally.
                                            if (mainWindow_)
                                                mainWindow_->deleteLater();
                                            QCoreApplication::exit(0);
                                        },
                                        [](int exitCode) { QCoreApplication::exit(exitCode); }}) {}

int QuilApplication::RunGuardedLoop() {
    return guard_.Run([] { return QApplication::exec(); });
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
