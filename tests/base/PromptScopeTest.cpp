#include "base/HeadlessPrompt.h"
#include "base/MessageIds.h"
#include "base/UserPrompt.h"
#include "support/ScriptedPrompt.h"
#include "support/UnscriptedPrompt.h"

#include <gtest/gtest-spi.h>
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

// Without a screen nobody can type a password; a test answers it from its script and sees
// where and as whom it was asked; a test that scripted none fails.
TEST(PromptScopeTest, APasswordIsAnsweredOnlyByAScriptOrAPerson) {
    const QString address = QStringLiteral("postgresql://anna@db/team");
    HeadlessPrompt headless;
    EXPECT_EQ(headless.AskPassword(address, QStringLiteral("anna")), std::nullopt);

    test::ScriptedPrompt scripted;
    scripted.AnswerPassword(QStringLiteral("tr0ub4dor"));
    scripted.AnswerPassword(std::nullopt);
    EXPECT_EQ(Prompt().AskPassword(address, QStringLiteral("anna")), QStringLiteral("tr0ub4dor"));
    EXPECT_EQ(Prompt().AskPassword(address, QStringLiteral("tom")), std::nullopt);
    const auto asked = scripted.Asks(test::ScriptedPrompt::Kind::Password);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, address);
    EXPECT_EQ(asked[0].user, QStringLiteral("anna"));
    EXPECT_EQ(asked[1].user, QStringLiteral("tom"));

    test::UnscriptedPrompt unscripted;
    std::optional<QString> answer = QStringLiteral("unanswered");
    EXPECT_NONFATAL_FAILURE(answer = unscripted.AskPassword(address, QStringLiteral("anna")),
                            "a question nobody scripted: password");
    EXPECT_EQ(answer, std::nullopt);
}

} // namespace
} // namespace quil
