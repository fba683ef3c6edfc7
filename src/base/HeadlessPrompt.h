#pragma once

#include "base/UserPrompt.h"

#include <QTextStream>
#include <map>

namespace quil {

// A prompt for runs without a screen: texts go to standard error, and every question gets a
// preset answer (by default its first button). Nothing ever waits for input.
class HeadlessPrompt : public UserPrompt {
public:
    // Answer for a message box of the given button set (mb::YesNo ...).
    void SetAnswer(unsigned buttonSet, int answerCode) { answers_[buttonSet] = answerCode; }
    void SetWorkflowChoice(int index) { workflowChoice_ = index; }
    // Where the texts go; standard error unless set.
    void SetOutput(QTextStream* output) { output_ = output; }

    int MessageBox(const QString& text, unsigned style) override;
    // Nobody can open the details later: they are printed after the text.
    int DetailedMessageBox(const QString& text, const QString& details, unsigned style) override;
    HintAnswer Hint(const HintRequest& request) override;
    int RetryDialog(const RetryRequest& request) override;
    std::optional<QString> ChooseFile(const FileChoice& choice) override;
    int SelectWorkflow(int initialChoice) override;
    // Nobody is there to choose a file, log in, add himself as a user or pick a template:
    // each is cancelled.
    std::optional<QString> AdministrationDialog() override { return std::nullopt; }
    LoginAnswer LoginDialog(const LoginRequest&) override { return {}; }
    std::optional<FirstUser> FirstUserDialog(const FirstUser&) override { return std::nullopt; }
    std::optional<int> SelectTemplate(const QStringList&, int) override { return std::nullopt; }
    // Nobody can type a password: the server's other ways of logging in (~/.pgpass,
    // PGPASSWORD, a service file) serve here.
    std::optional<QString> AskPassword(const QString&, const QString&) override {
        return std::nullopt;
    }
    void SetWaitCursor(bool) override {}
    bool HasMainWindow() const override { return false; }
    void ReportConnection(ConnectionState) override {}
    void ShowTextFile(const QString& path) override;

private:
    std::map<unsigned, int> answers_;
    int workflowChoice_ = -1;
    QTextStream* output_ = nullptr;

    void Print(const QString& text);
};

} // namespace quil
