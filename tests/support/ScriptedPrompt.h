#pragma once

#include "base/UserPrompt.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

namespace quil::test {

// Answers the core's questions from a script, in order, and records everything asked.
// A question without a scripted answer fails the running test.
class ScriptedPrompt : public UserPrompt {
public:
    enum class Kind {
        Message,
        Hint,
        Retry,
        File,
        Workflow,
        TextFile,
        Administration,
        Login,
        FirstUser,
        Template,
        Password
    };
    struct Asked {
        Kind kind = Kind::Message;
        QString text;
        QString details; // a message box's details, shown on request
        unsigned style = 0;
        RetryRequest retry;
        HintRequest hint;
        LoginRequest login;
        quil::FirstUser suggested; // what the first user's form offered
        QStringList templates;
        int initialRow = -1;
        QString user; // whose password was asked; text holds the address shown
    };

    ScriptedPrompt();
    ~ScriptedPrompt() override;

    void AnswerMessage(int answerCode) { messages_.push_back(answerCode); }
    void AnswerHint(HintAnswer answerGiven) { hints_.push_back(answerGiven); }
    // whileShown runs while the dialog is up, as another workstation would act meanwhile.
    void AnswerRetry(int answerCode, std::function<void()> whileShown = {}) {
        retries_.push_back(answerCode);
        retryActions_.push_back(std::move(whileShown));
    }
    void AnswerFile(std::optional<QString> path) { files_.push_back(std::move(path)); }
    void AnswerWorkflow(int index) { workflows_.push_back(index); }
    void AnswerAdministration(std::optional<QString> path) { administrations_.push_back(path); }
    // whileShown runs while the dialog is up (it may add the user the login then picks).
    void AnswerLogin(LoginAnswer answerGiven, std::function<void()> whileShown = {}) {
        logins_.push_back(answerGiven);
        loginActions_.push_back(std::move(whileShown));
    }
    void AnswerFirstUser(std::optional<quil::FirstUser> typed) { firstUsers_.push_back(typed); }
    void AnswerTemplate(std::optional<int> row) { templates_.push_back(row); }
    void AnswerPassword(std::optional<QString> password) { passwords_.push_back(password); }
    void SetMainWindow(bool present) { mainWindow_ = present; }

    const std::vector<Asked>& Log() const { return log_; }
    std::vector<Asked> Asks(Kind kind) const;
    // The texts of all message boxes shown, in order.
    QStringList MessageTexts() const;
    int WaitCursorDepth() const { return waitCursorDepth_; }
    // The connection states reported, in order.
    const std::vector<ConnectionState>& ConnectionReports() const { return connectionReports_; }

    int MessageBox(const QString& text, unsigned style) override;
    int DetailedMessageBox(const QString& text, const QString& details, unsigned style) override;
    HintAnswer Hint(const HintRequest& request) override;
    int RetryDialog(const RetryRequest& request) override;
    std::optional<QString> ChooseFile(const FileChoice& choice) override;
    int SelectWorkflow(int initialChoice) override;
    std::optional<QString> AdministrationDialog() override;
    LoginAnswer LoginDialog(const LoginRequest& request) override;
    std::optional<quil::FirstUser> FirstUserDialog(const quil::FirstUser& suggested) override;
    std::optional<int> SelectTemplate(const QStringList& subjects, int initialRow) override;
    std::optional<QString> AskPassword(const QString& displayAddress, const QString& user) override;
    void SetWaitCursor(bool on) override { waitCursorDepth_ += on ? 1 : -1; }
    bool HasMainWindow() const override { return mainWindow_; }
    void ReportConnection(ConnectionState state) override { connectionReports_.push_back(state); }
    void ShowTextFile(const QString& path) override;

private:
    Asked& Record(Kind kind, const QString& text, unsigned style);

    std::deque<int> messages_;
    std::deque<HintAnswer> hints_;
    std::deque<int> retries_;
    std::deque<std::function<void()>> retryActions_;
    std::deque<std::optional<QString>> files_;
    std::deque<int> workflows_;
    std::deque<std::optional<QString>> administrations_;
    std::deque<LoginAnswer> logins_;
    std::deque<std::function<void()>> loginActions_;
    std::deque<std::optional<quil::FirstUser>> firstUsers_;
    std::deque<std::optional<int>> templates_;
    std::deque<std::optional<QString>> passwords_;
    std::vector<Asked> log_;
    std::vector<ConnectionState> connectionReports_;
    int waitCursorDepth_ = 0;
    bool mainWindow_ = false;
    // In force again when this prompt ends.
    UserPrompt* previous_ = nullptr;
};

} // namespace quil::test
