/*
 * Tests ConfirmViewChanges, which decides whether column changes made in the list are written back
 * for a view. With no list nothing is read or asked. A public view asks a Yes/No/Cancel question.
 * A private view is stored without asking. Before each test the fixture loads view 1 from a fresh
 * database and lays its columns into a FakeListHeader, so a test only has to change a header width
 * to act as a drag. StoredSubjectWidth then reads what actually reached the viewcolumns table.
 */
#include "FreshDatabase.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "filters_views/DefectColumnTable.h"
#include "filters_views/ListColumns.h"
#include "filters_views/ViewSettings.h"
#include "support/FakeListHeader.h"

#include <gtest/gtest.h>

namespace quil {
namespace {

using Kind = test::ScriptedPrompt::Kind;

class ConfirmViewChangesFixture : public test::FreshDatabase {
protected:
    void SetUp() override {
        FreshDatabase::SetUp();
        // A skipped engine or a failed base SetUp leaves no usable session, so the view must not
        // be loaded.
        if (Stopped())
            return;
        ASSERT_TRUE(LoadView(session_, 1, view_));
        SetupListColumns(view_, header_);
    }
    // Reads the stored width of column 2 of view 1; value(0) gives an empty string if no row comes
    // back, so a missing row fails the comparison instead of crashing.
    QString StoredSubjectWidth() {
        return test::Rows(session_, "SELECT width FROM viewcolumns WHERE viewid=1 AND columnid=2")
            .value(0);
    }

    ViewSettings view_;
    test::FakeListHeader header_;
};
using ConfirmViewChangesTest = test::OnEachEngine<ConfirmViewChangesFixture>;

TEST_P(ConfirmViewChangesTest, NothingIsAskedWithoutAListOrWithoutChanges) {
    // The header still matches the view, so there is nothing to confirm: the call succeeds and the
    // view stays unmodified.
    EXPECT_TRUE(ConfirmViewChanges(view_, &header_, session_, ViewAudience::Public));
    EXPECT_FALSE(view_.modified);

    header_.columns[column::Subject].width = 321;
    view_.modified = true;
    // Even with the view flagged as modified and a private audience, a null header means the
    // dragged 321 is never copied, so the view and the table both keep 250.
    EXPECT_TRUE(ConfirmViewChanges(view_, nullptr, session_, ViewAudience::Private));
    EXPECT_EQ(view_.columns[column::Subject].Width, 250) << "without a list nothing is read";
    EXPECT_TRUE(prompt_.Asks(Kind::Message).empty());
    EXPECT_EQ(StoredSubjectWidth(), "250");
}

// One scripted answer to the save question, with the return value, stored width and modified flag
// it should lead to.
struct AnswerCase {
    std::string name;
    int answerGiven;
    bool result;
    QString storedWidth;
    bool modifiedAfter;
    friend void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }
};

class ConfirmViewChangesAnswerTest
    : public test::OnEachEngineWith<ConfirmViewChangesFixture, AnswerCase> {};

// Traced for a drag to 321: Yes returns true, stores "321" and clears modified; No returns true,
// keeps "250" and leaves modified set; Cancel returns false and keeps "250" with modified set.
TEST_P(ConfirmViewChangesAnswerTest, AWidthDraggedInTheListIsOfferedForSaving) {
    const AnswerCase& c = TheCase();
    header_.columns[column::Subject].width = 321;
    // The answer is scripted before the call because the question is asked during it.
    prompt_.AnswerMessage(c.answerGiven);

    EXPECT_EQ(ConfirmViewChanges(view_, &header_, session_, ViewAudience::Public), c.result);
    const auto asked = prompt_.Asks(Kind::Message);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, MessageText(msg::SaveViewChanges));
    EXPECT_EQ(asked[0].style, mb::YesNoCancel | mb::IconQuestion);
    EXPECT_EQ(view_.columns[column::Subject].Width, 321) << "the change stays in memory";
    EXPECT_EQ(view_.modified, c.modifiedAfter);
    EXPECT_EQ(StoredSubjectWidth(), c.storedWidth);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ConfirmViewChangesAnswerTest,
    ::testing::Combine(test::BothEngines(),
                       ::testing::Values(AnswerCase{"YesSaves", answer::Yes, true, "321", false},
                                         AnswerCase{"NoKeeps", answer::No, true, "250", true},
                                         AnswerCase{"CancelStays", answer::Cancel, false, "250",
                                                    true})),
    test::EngineAndCaseName{});

// Only its owner sees a private view: his arrangement is kept without a question.
TEST_P(ConfirmViewChangesTest, APrivateViewIsSavedWithoutAsking) {
    header_.columns[column::Subject].width = 321;
    EXPECT_TRUE(ConfirmViewChanges(view_, &header_, session_, ViewAudience::Private));
    EXPECT_TRUE(prompt_.Asks(Kind::Message).empty());
    EXPECT_EQ(StoredSubjectWidth(), "321");
    // A private save clears the flag just as a Yes answer does.
    EXPECT_FALSE(view_.modified);
}

// Runs the plain tests on both engines; the answer cases at the top combine both engines with each
// answer.
INSTANTIATE_TEST_SUITE_P(Engines, ConfirmViewChangesTest, test::BothEngines(), test::EngineName);

} // namespace
} // namespace quil
