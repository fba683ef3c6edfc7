#include "base/HeadlessPrompt.h"
#include "base/MessageIds.h"
#include "base/UserPrompt.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace quil {
namespace {

// A question asked after a prompt's scope ended reaches the prompt that was in force before it,
// never the silent fallback: a test's own prompt must not switch off the one that fails on
// questions nobody scripted.
TEST(PromptScopeTest, EachEndedScopeHandsBackThePromptBeforeIt) {
    UserPrompt* const outer = &Prompt();
    HeadlessPrompt headless;
    {
        const PromptScope scope(headless);
        EXPECT_EQ(&Prompt(), &headless);
        {
            test::ScriptedPrompt scripted;
            EXPECT_EQ(&Prompt(), &scripted);
            scripted.AnswerMessage(answer::Yes);
            EXPECT_EQ(ShowMessage(msg::SummaryPage, mb::YesNo), answer::Yes);
        }
        EXPECT_EQ(&Prompt(), &headless);
    }
    EXPECT_EQ(&Prompt(), outer);
}

} // namespace
} // namespace quil
