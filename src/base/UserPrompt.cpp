/*
 * Holds the installed prompt in one pointer and sends numbered messages to whichever prompt is in
 * force, using a headless prompt when none is installed.
 */
#include "base/UserPrompt.h"

#include "base/HeadlessPrompt.h"
#include "base/Messages.h"

#include <utility>

namespace quil {
namespace {
UserPrompt* installedPrompt = nullptr;
} // namespace

UserPrompt& Prompt() {
    static HeadlessPrompt fallback;
    return installedPrompt ? *installedPrompt : fallback;
}

UserPrompt* SetPrompt(UserPrompt* prompt) {
    return std::exchange(installedPrompt, prompt);
}

int UserPrompt::ShowMessage(MessageId messageId, unsigned style) {
    return MessageBox(MessageText(messageId), style);
}

int ShowMessage(MessageId messageId, unsigned style) {
    return Prompt().ShowMessage(messageId, style);
}

} // namespace quil
