/*
 * Starts child programs on QProcess without a shell. The program is first resolved to an existing,
 * executable path that is not a directory. The child gets this process's environment with every
 * PG* variable removed, and its input is written and closed at once. Its standard output and error
 * come back merged through one RunningProcess.
 */
#include "ProcessRunner.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace quil {

namespace {

class QtRunningProcess : public RunningProcess {
public:
    QtRunningProcess() { process_.setProcessChannelMode(QProcess::MergedChannels); }
    // A handle destroyed while its child still runs kills the child and waits, so no child
    // outlives its handle.
    ~QtRunningProcess() override {
        if (process_.state() != QProcess::NotRunning)
            Kill();
    }

    QProcess& Process() { return process_; }

    bool WaitForEnd(int milliseconds) override {
        if (process_.state() == QProcess::NotRunning)
            return true;
        return process_.waitForFinished(milliseconds);
    }
    void Kill() override {
        process_.kill();
        process_.waitForFinished(-1);
    }
    int ExitCode() const override {
        // A crash maps to -1, so callers never read an exit code that a signal left meaningless.
        return process_.exitStatus() == QProcess::CrashExit ? -1 : process_.exitCode();
    }
    QByteArray TakeOutput() override { return process_.readAll(); }

private:
    QProcess process_;
};

} // namespace

std::variant<QString, int> ResolveProgram(const QString& program) {
    if (program.isEmpty())
        return ENOENT;
    QString path = program;
    // Only a bare name is searched on the PATH; any name with a slash, relative or absolute, is
    // taken as a path as it stands.
    if (!program.contains(QLatin1Char('/'))) {
        path = QStandardPaths::findExecutable(program);
        if (path.isEmpty())
            return ENOENT;
    }
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return errno;
    // stat succeeds on a directory, and access with X_OK passes for a searchable one, so
    // directories must be rejected here.
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    if (::access(native.constData(), X_OK) != 0)
        return errno;
    return path;
}

QProcessEnvironment EnvironmentWithoutDatabaseCredentials() {
    // The server's client reads passwords, password and service files and certificates from
    // these; a mail or ZIP tool needs none of them.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys()) {
        // The match is case-sensitive: PGHOST and PGPASSWORD are dropped, while a lower-case
        // pghost stays.
        if (name.startsWith(QLatin1String("PG")))
            environment.remove(name);
    }
    return environment;
}

std::variant<std::unique_ptr<RunningProcess>, int>
QtProcessRunner::Start(const ProcessRequest& request) {
    const std::variant<QString, int> program = ResolveProgram(request.program);
    if (const int* error = std::get_if<int>(&program))
        return *error;
    auto running = std::make_unique<QtRunningProcess>();
    QProcess& process = running->Process();
    process.setProcessEnvironment(EnvironmentWithoutDatabaseCredentials());
    process.start(std::get<QString>(program), request.arguments);
    // Waits without a time limit for the start to succeed or fail.
    if (!process.waitForStarted(-1))
        return ENOEXEC; // the checks above passed, so the file is no program the system runs
    // The write channel is closed even when there is no input, so a child that reads standard
    // input sees end of file instead of blocking.
    if (!request.input.isEmpty())
        process.write(request.input);
    process.closeWriteChannel();
    return std::unique_ptr<RunningProcess>(std::move(running));
}

} // namespace quil
