#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace quil::test {

// Points this process's home folder at a folder of the test's own, without a data folder
// setting, so that the trash is the one a fresh account would get; restores both at the end.
class ScopedHome {
public:
    explicit ScopedHome(const QString& home)
        : savedHome_(qgetenv("HOME")), hadDataHome_(qEnvironmentVariableIsSet("XDG_DATA_HOME")),
          savedDataHome_(qgetenv("XDG_DATA_HOME")) {
        qputenv("HOME", home.toLocal8Bit());
        qunsetenv("XDG_DATA_HOME");
    }
    ~ScopedHome() {
        qputenv("HOME", savedHome_);
        if (hadDataHome_)
            qputenv("XDG_DATA_HOME", savedDataHome_);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    QByteArray savedHome_;
    bool hadDataHome_;
    QByteArray savedDataHome_;
};

} // namespace quil::test
