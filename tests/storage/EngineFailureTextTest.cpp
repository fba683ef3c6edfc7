// A failure of either engine reaches the user in that engine's own words.
#include "base/FailureReport.h"
#include "base/UserPrompt.h"
#include "storage/DbSession.h"
#include "support/EngineDatabase.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>
#include <optional>

namespace quil {
namespace {

// The fixture runs once per engine through OnEachEngine. SetUp may skip the test through
// QUILLON_SKIP_WITHOUT_SERVER before any database is built in folder_.
class EngineFailureFixture : public ::testing::Test, public test::OnEngine {
protected:
    void SetUp() override {
        QUILLON_SKIP_WITHOUT_SERVER(TheEngine());
        database_.emplace(TheEngine(), folder_);
    }

    test::TestFolder folder_;
    test::ScriptedPrompt prompt_;
    // The database is optional so that it is only built after the skip check in SetUp has passed.
    std::optional<test::EngineDatabase> database_;
};
using EngineFailureTextTest = test::OnEachEngine<EngineFailureFixture>;

// A query naming a missing column fails with CommandTextError, and ReportDbFailure shows exactly
// one message box. Its text opens with the engine's own report, which names the column, and ends
// with the caller's context after a blank line. Its details hold the error record dump, including
// the engine's source or identifier.
TEST_P(EngineFailureTextTest, TheBoxOpensWithTheEnginesMessageAndKeepsTheCodesAsDetails) {
    db::Session session;
    ASSERT_EQ(session.Open(database_->Address()), hr::Ok);
    const HRESULT result = session.Execute(QStringLiteral("SELECT nosuchcolumn FROM defectlist"));
    ASSERT_EQ(result, hr::CommandTextError);

    // One answer is queued for the single box the report shows.
    prompt_.AnswerMessage(answer::Yes);
    ReportDbFailure(result, QStringLiteral("Loading list"));

    ASSERT_EQ(prompt_.Log().size(), 1u);
    const QString& text = prompt_.Log()[0].text;
    const QString engine = TheEngine() == test::Engine::File
                               ? QStringLiteral("The database file reported: ")
                               : QStringLiteral("The database server reported: ");
    EXPECT_TRUE(text.startsWith(engine)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("nosuchcolumn"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n\nLoading list"))) << text.toStdString();
    const QString& details = prompt_.Log()[0].details;
    EXPECT_TRUE(
        details.startsWith(QStringLiteral("Database error record dump for hr = 0x80040e14\n")))
        << details.toStdString();
    EXPECT_TRUE(details.contains(TheEngine() == test::Engine::File
                                     ? QStringLiteral("Source: \"SQLite\"")
                                     : QStringLiteral("Identifier: {PostgreSQL}42703")))
        << details.toStdString();
}

// BothEngines supplies the parameters and EngineName gives each instance its name.
INSTANTIATE_TEST_SUITE_P(Engines, EngineFailureTextTest, test::BothEngines(), test::EngineName);

} // namespace
} // namespace quil
