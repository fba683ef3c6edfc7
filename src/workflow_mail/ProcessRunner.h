#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <memory>
#include <variant>

namespace quil {

// One program to start: never through a shell, so every argument reaches it as it is.
struct ProcessRequest {
    QString program;
    QStringList arguments;
    QByteArray input; // written to its standard input, which is then closed
};

// A started child process.
class RunningProcess {
public:
    virtual ~RunningProcess() = default;
    // Waits up to the time given; true when the process has ended.
    virtual bool WaitForEnd(int milliseconds) = 0;
    // Ends the process at once and waits until it is gone.
    virtual void Kill() = 0;
    // The exit code once it has ended; -1 when a signal ended it.
    virtual int ExitCode() const = 0;
    // What it wrote to its standard output and error since the last call, in order.
    virtual QByteArray TakeOutput() = 0;
};

// Starts child processes; tests put a double in its place.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // The running process, or the system's error number when it could not start.
    virtual std::variant<std::unique_ptr<RunningProcess>, int>
    Start(const ProcessRequest& request) = 0;
};

// The real one, on QProcess. A program without a "/" is looked up on the PATH.
class QtProcessRunner : public ProcessRunner {
public:
    std::variant<std::unique_ptr<RunningProcess>, int>
    Start(const ProcessRequest& request) override;
};

// This process's environment without the variables that carry a database server's credentials
// (PGPASSWORD, PGPASSFILE, PGSERVICEFILE and the rest of the server client's PG* variables):
// what every child process starts with.
QProcessEnvironment EnvironmentWithoutDatabaseCredentials();

// The program's full path when it exists and may be run; the system's error number otherwise.
std::variant<QString, int> ResolveProgram(const QString& program);

} // namespace quil
