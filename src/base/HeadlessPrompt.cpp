/*
 * Answers every prompt without waiting. Texts are printed to the set stream or to standard error,
 * message boxes get a preset answer for their button set or else the set's first button, and the
 * retry dialog is always cancelled.
 */
#include "base/HeadlessPrompt.h"

#include <cstdio>

namespace quil {
namespace {

// Yes for YesNo and YesNoCancel, Retry for RetryCancel, and Ok for any other set.
int FirstButton(unsigned buttonSet) {
    switch (buttonSet) {
    case mb::YesNo:
    case mb::YesNoCancel:
        return answer::Yes;
    case mb::RetryCancel:
        return answer::Retry;
    default:
        return answer::Ok;
    }
}

} // namespace

void HeadlessPrompt::Print(const QString& text) {
    if (output_)
        *output_ << text << '\n';
    else
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

int HeadlessPrompt::MessageBox(const QString& text, unsigned style) {
    Print(text);
    // Only the button bits pick the answer, so other style bits never split one preset into
    // several.
    const unsigned buttons = style & mb::ButtonMask;
    const auto preset = answers_.find(buttons);
    return preset != answers_.end() ? preset->second : FirstButton(buttons);
}

int HeadlessPrompt::DetailedMessageBox(const QString& text, const QString& details,
                                       unsigned style) {
    const int answerCode = MessageBox(text, style);
    if (!details.isEmpty())
        Print(details);
    return answerCode;
}

HintAnswer HeadlessPrompt::Hint(const HintRequest& request) {
    Print(request.text);
    return {request.firstResult, false};
}

int HeadlessPrompt::RetryDialog(const RetryRequest& request) {
    // Nobody can press Retry here: waiting out the countdown would hang a script.
    Print(request.message.isEmpty() ? QStringLiteral("The database is in use by another user.")
                                    : request.message);
    return answer::Cancel;
}

std::optional<QString> HeadlessPrompt::ChooseFile(const FileChoice&) {
    return std::nullopt;
}

int HeadlessPrompt::SelectWorkflow(int initialChoice) {
    // A negative choice, the default -1, means none was set, and the dialog's initial choice
    // stands.
    return workflowChoice_ >= 0 ? workflowChoice_ : initialChoice;
}

void HeadlessPrompt::ShowTextFile(const QString& path) {
    Print(QStringLiteral("Details were written to %1").arg(path));
}

} // namespace quil
