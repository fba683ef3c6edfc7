/*
 * A test double for UserPrompt that installs itself as the process prompt for its lifetime. It
 * answers each kind of question from its own queue, in the order the test filled it, and logs
 * every question in log_ for later checks. Each override first records an Asked entry through
 * Record, then takes the next answer through Next. An empty queue fails the test and yields a
 * fallback answer, so the code under test can continue. On destruction the previous prompt is
 * restored, and any answer left over fails the test.
 */
#include "ScriptedPrompt.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace quil::test {
namespace {

// Takes the oldest answer. With none left, it records a non-fatal failure naming the question and
// returns the fallback the caller passes in.
template <typename T> T Next(std::deque<T>& answers, const T& fallback, const QString& question) {
    if (answers.empty()) {
        ADD_FAILURE() << "unscripted question: " << question.toStdString();
        return fallback;
    }
    T value = answers.front();
    answers.pop_front();
    return value;
}

} // namespace

// SetPrompt returns the prompt in force, which is kept so the destructor can put it back; prompts
// destroyed in reverse order thus unwind to the original.
ScriptedPrompt::ScriptedPrompt() : previous_(SetPrompt(this)) {}

ScriptedPrompt::~ScriptedPrompt() {
    // Restored before the check, so no later code keeps calling a prompt that is being destroyed.
    SetPrompt(previous_);
    EXPECT_TRUE(messages_.empty() && hints_.empty() && retries_.empty() && files_.empty() &&
                workflows_.empty() && administrations_.empty() && logins_.empty() &&
                firstUsers_.empty() && templates_.empty() && passwords_.empty())
        << "scripted answers were left unused";
}

// The returned reference points into log_ and stays valid only until the next push_back, so
// callers fill their extra fields at once.
ScriptedPrompt::Asked& ScriptedPrompt::Record(Kind kind, const QString& text, unsigned style) {
    Asked asked;
    asked.kind = kind;
    asked.text = text;
    asked.style = style;
    log_.push_back(std::move(asked));
    return log_.back();
}

std::vector<ScriptedPrompt::Asked> ScriptedPrompt::Asks(Kind kind) const {
    std::vector<Asked> found;
    for (const Asked& asked : log_)
        if (asked.kind == kind)
            found.push_back(asked);
    return found;
}

QStringList ScriptedPrompt::MessageTexts() const {
    QStringList texts;
    for (const Asked& asked : Asks(Kind::Message))
        texts << asked.text;
    return texts;
}

int ScriptedPrompt::MessageBox(const QString& text, unsigned style) {
    Record(Kind::Message, text, style);
    return Next(messages_, answer::Cancel, text);
}

int ScriptedPrompt::DetailedMessageBox(const QString& text, const QString& details,
                                       unsigned style) {
    Record(Kind::Message, text, style).details = details;
    return Next(messages_, answer::Cancel, text);
}

HintAnswer ScriptedPrompt::Hint(const HintRequest& request) {
    Record(Kind::Hint, request.text, 0).hint = request;
    // An unscripted hint falls back to the request's firstResult with false.
    return Next(hints_, HintAnswer{request.firstResult, false}, request.text);
}

int ScriptedPrompt::RetryDialog(const RetryRequest& request) {
    Record(Kind::Retry, request.message, 0).retry = request;
    // This queue runs in step with retries_, since AnswerRetry pushes to both; an empty function
    // means nothing happens while the dialog is up. The action runs before the answer is taken, so
    // its effects are in place when the core reads the answer.
    if (!retryActions_.empty()) {
        const std::function<void()> action = std::move(retryActions_.front());
        retryActions_.pop_front();
        if (action)
            action();
    }
    return Next(retries_, answer::Cancel, QStringLiteral("retry dialog: ") + request.message);
}

std::optional<QString> ScriptedPrompt::ChooseFile(const FileChoice& choice) {
    Record(Kind::File, choice.initialName, 0);
    return Next(files_, std::optional<QString>(), QStringLiteral("file choice"));
}

int ScriptedPrompt::SelectWorkflow(int initialChoice) {
    Record(Kind::Workflow, QString::number(initialChoice), 0);
    // Without a scripted answer, the initial choice is returned.
    return Next(workflows_, initialChoice, QStringLiteral("workflow choice"));
}

std::optional<QString> ScriptedPrompt::AdministrationDialog() {
    Record(Kind::Administration, QString(), 0);
    return Next(administrations_, std::optional<QString>(),
                QStringLiteral("administration dialog"));
}

LoginAnswer ScriptedPrompt::LoginDialog(const LoginRequest& request) {
    Record(Kind::Login, QString(), 0).login = request;
    // Works like the retry dialog: the paired action runs first, so a user it adds exists before
    // the login answer is returned.
    if (!loginActions_.empty()) {
        const std::function<void()> action = std::move(loginActions_.front());
        loginActions_.pop_front();
        if (action)
            action();
    }
    return Next(logins_, LoginAnswer{}, QStringLiteral("login dialog"));
}

std::optional<FirstUser> ScriptedPrompt::FirstUserDialog(const FirstUser& suggested) {
    Record(Kind::FirstUser, QString(), 0).suggested = suggested;
    return Next(firstUsers_, std::optional<FirstUser>(), QStringLiteral("first user"));
}

std::optional<int> ScriptedPrompt::SelectTemplate(const QStringList& subjects, int initialRow) {
    Asked& asked = Record(Kind::Template, QString(), 0);
    asked.templates = subjects;
    asked.initialRow = initialRow;
    return Next(templates_, std::optional<int>(), QStringLiteral("template selection"));
}

std::optional<QString> ScriptedPrompt::AskPassword(const QString& displayAddress,
                                                   const QString& user) {
    Record(Kind::Password, displayAddress, 0).user = user;
    return Next(passwords_, std::optional<QString>(), QStringLiteral("password for ") + user);
}

void ScriptedPrompt::ShowTextFile(const QString& path) {
    // Only recorded: showing a file needs no answer, so no queue is consumed.
    Record(Kind::TextFile, path, 0);
}

} // namespace quil::test
