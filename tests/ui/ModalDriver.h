#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <type_traits>

namespace quil::test {

// Keeps a WhenModal watch alive; a watch must not outlive the test that set it up, or it
// would act on the next test's windows with references to gone variables.
class ModalWatch {
public:
    explicit ModalWatch(QTimer* poll) : poll_(poll) {}
    ~ModalWatch() { delete poll_.data(); }
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

private:
    QPointer<QTimer> poll_;
};

// Acts on the next modal window of the given kind as soon as it is up, from inside its own
// event loop; the action must end that window. When none appears within the time limit,
// the watch gives up.
template <typename Window = QWidget>
[[nodiscard]] std::unique_ptr<ModalWatch>
WhenModal(std::type_identity_t<std::function<void(Window*)>> action, int limitMs = 5000) {
    auto* poll = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        auto* modal = qobject_cast<Window*>(QApplication::activeModalWidget());
        const bool found = modal && modal->isVisible();
        if (found || clock->elapsed() > limitMs) {
            poll->stop();
            poll->deleteLater();
        }
        if (found)
            action(modal);
    });
    poll->start(10);
    return std::make_unique<ModalWatch>(poll);
}

} // namespace quil::test
