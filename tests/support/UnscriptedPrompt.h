#pragma once

#include "base/HeadlessPrompt.h"

namespace quil::test {

// The prompt in force when a test scripted none: every question the code asks fails the
// running test, so that a message nobody expected cannot pass unnoticed. The question is
// then answered as a run without a screen would answer it.
class UnscriptedPrompt : public HeadlessPrompt {
public:
    int MessageBox(const QString& text, unsigned style) override;
    int DetailedMessageBox(const QString& text, const QString& details, unsigned style) override;
    HintAnswer Hint(const HintRequest& request) override;
    int RetryDialog(const RetryRequest& request) override;
    std::optional<QString> ChooseFile(const FileChoice& choice) override;
    int SelectWorkflow(int initialChoice) override;
    std::optional<QString> AdministrationDialog() override;
    LoginAnswer LoginDialog(const LoginRequest& request) override;
    std::optional<FirstUser> FirstUserDialog(const FirstUser& suggested) override;
    std::optional<int> SelectTemplate(const QStringList& subjects, int initialRow) override;
    std::optional<QString> AskPassword(const QString& displayAddress, const QString& user) override;
    void ShowTextFile(const QString& path) override;
};

} // namespace quil::test
