/*
 * A prompt for tests that script no questions. Each override fails the running test, naming the
 * kind of question and its text, and then returns what HeadlessPrompt answers, so the code under
 * test goes on. Unlike ScriptedPrompt, it treats even a shown text file as unexpected.
 */
#include "UnscriptedPrompt.h"

#include <gtest/gtest.h>

namespace quil::test {
namespace {

// The message reads "a question nobody scripted: <kind>: <text>", with the second ": " dropped
// when the text is empty; a login gives just "...: login".
void Unscripted(const char* kind, const QString& text = {}) {
    ADD_FAILURE() << "a question nobody scripted: " << kind << (text.isEmpty() ? "" : ": ")
                  << text.toStdString();
}

} // namespace

int UnscriptedPrompt::MessageBox(const QString& text, unsigned style) {
    Unscripted("message box", text);
    // ADD_FAILURE is non-fatal, so the headless answer still reaches the caller.
    return HeadlessPrompt::MessageBox(text, style);
}

int UnscriptedPrompt::DetailedMessageBox(const QString& text, const QString& details,
                                         unsigned style) {
    Unscripted("message box", text);
    return HeadlessPrompt::DetailedMessageBox(text, details, style);
}

HintAnswer UnscriptedPrompt::Hint(const HintRequest& request) {
    Unscripted("hint", request.text);
    return HeadlessPrompt::Hint(request);
}

int UnscriptedPrompt::RetryDialog(const RetryRequest& request) {
    Unscripted("retry dialog", request.message);
    return HeadlessPrompt::RetryDialog(request);
}

std::optional<QString> UnscriptedPrompt::ChooseFile(const FileChoice& choice) {
    Unscripted("file choice", choice.initialName);
    return HeadlessPrompt::ChooseFile(choice);
}

int UnscriptedPrompt::SelectWorkflow(int initialChoice) {
    Unscripted("workflow choice");
    return HeadlessPrompt::SelectWorkflow(initialChoice);
}

std::optional<QString> UnscriptedPrompt::AdministrationDialog() {
    Unscripted("administration dialog");
    return HeadlessPrompt::AdministrationDialog();
}

LoginAnswer UnscriptedPrompt::LoginDialog(const LoginRequest& request) {
    Unscripted("login");
    return HeadlessPrompt::LoginDialog(request);
}

std::optional<FirstUser> UnscriptedPrompt::FirstUserDialog(const FirstUser& suggested) {
    Unscripted("first user");
    return HeadlessPrompt::FirstUserDialog(suggested);
}

std::optional<int> UnscriptedPrompt::SelectTemplate(const QStringList& subjects, int initialRow) {
    Unscripted("template choice");
    return HeadlessPrompt::SelectTemplate(subjects, initialRow);
}

std::optional<QString> UnscriptedPrompt::AskPassword(const QString& displayAddress,
                                                     const QString& user) {
    // The text joins user and address: user "u" on address "a" gives "u on a".
    Unscripted("password", user + QStringLiteral(" on ") + displayAddress);
    return HeadlessPrompt::AskPassword(displayAddress, user);
}

void UnscriptedPrompt::ShowTextFile(const QString& path) {
    Unscripted("text file shown", path);
    HeadlessPrompt::ShowTextFile(path);
}

} // namespace quil::test
