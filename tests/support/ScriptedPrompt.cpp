#include "ScriptedPrompt.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace quil::test {
namespace {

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

ScriptedPrompt::ScriptedPrompt() {
    SetPrompt(this);
}

ScriptedPrompt::~ScriptedPrompt() {
    SetPrompt(nullptr);
    EXPECT_TRUE(messages_.empty() && hints_.empty() && retries_.empty() && files_.empty() &&
                workflows_.empty())
        << "scripted answers were left unused";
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
    log_.push_back({Kind::Message, text, style, {}, {}});
    return Next(messages_, answer::Cancel, text);
}

HintAnswer ScriptedPrompt::Hint(const HintRequest& request) {
    log_.push_back({Kind::Hint, request.text, 0, {}, request});
    return Next(hints_, HintAnswer{request.firstResult, false}, request.text);
}

int ScriptedPrompt::RetryDialog(const RetryRequest& request) {
    log_.push_back({Kind::Retry, request.message, 0, request, {}});
    if (!retryActions_.empty()) {
        const std::function<void()> action = std::move(retryActions_.front());
        retryActions_.pop_front();
        if (action)
            action();
    }
    return Next(retries_, answer::Cancel, QStringLiteral("retry dialog: ") + request.message);
}

std::optional<QString> ScriptedPrompt::ChooseFile(const FileChoice& choice) {
    log_.push_back({Kind::File, choice.initialName, 0, {}, {}});
    return Next(files_, std::optional<QString>(), QStringLiteral("file choice"));
}

int ScriptedPrompt::SelectWorkflow(int initialChoice) {
    log_.push_back({Kind::Workflow, QString::number(initialChoice), 0, {}, {}});
    return Next(workflows_, initialChoice, QStringLiteral("workflow choice"));
}

void ScriptedPrompt::SetTrayState(int state, const QString& tooltip) {
    trayStates_.emplace_back(state, tooltip);
}

void ScriptedPrompt::ShowTextFile(const QString& path) {
    log_.push_back({Kind::TextFile, path, 0, {}, {}});
}

} // namespace quil::test
