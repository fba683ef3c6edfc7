#pragma once

#include "workflow_mail/MailTransport.h"
#include "workflow_mail/ProcessRunner.h"

#include <QList>
#include <QStringList>
#include <memory>
#include <variant>
#include <vector>

namespace quil::test {

// Records the messages handed to it and answers as told.
class RecordingTransport : public MailTransport {
public:
    explicit RecordingTransport(std::vector<MailMessage>& sent, TransportResult result)
        : sent_(sent), result_(result) {}
    TransportResult Send(const MailMessage& message) override {
        sent_.push_back(message);
        return result_;
    }

private:
    std::vector<MailMessage>& sent_;
    TransportResult result_;
};

// Starts nothing: records each program with its arguments; every "process" ends at once.
class RecordingRunner : public ProcessRunner {
public:
    class Ended : public RunningProcess {
    public:
        bool WaitForEnd(int) override { return true; }
        void Kill() override {}
        int ExitCode() const override { return 0; }
        QByteArray TakeOutput() override { return {}; }
    };
    std::variant<std::unique_ptr<RunningProcess>, int>
    Start(const ProcessRequest& request) override {
        started.append(QStringList{request.program} + request.arguments);
        return std::unique_ptr<RunningProcess>(std::make_unique<Ended>());
    }
    QList<QStringList> started;
};

} // namespace quil::test
