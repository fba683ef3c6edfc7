#pragma once

#include "document/ManualMailBatch.h"
#include "workflow_mail/MailTransport.h"
#include "workflow_mail/ProcessRunner.h"
#include "workstation/LocalSettings.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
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

// The window of a batch of mails sent by hand: the send dialog answers as told (Cancel when
// told nothing), and the user asks to stop when the progress shows a given mail.
class ScriptedMailWindow : public ManualMailWindow {
public:
    bool ChooseRecipients(SendDialogHistory& choices) override {
        offered.push_back(choices);
        if (!choose)
            return false;
        choose(choices);
        return true;
    }
    void ShowSending(int index, int total) override {
        shown.emplace_back(index, total);
        stopped = stopAt && index >= *stopAt;
    }
    bool StopRequested() const override { return stopped; }

    std::function<void(SendDialogHistory&)> choose;
    std::optional<int> stopAt;
    // The choices each send dialog opened with, and each mail the progress showed.
    std::vector<SendDialogHistory> offered;
    std::vector<std::pair<int, int>> shown;
    bool stopped = false;
};

} // namespace quil::test
