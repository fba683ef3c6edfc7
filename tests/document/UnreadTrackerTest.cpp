#include "document/UnreadTracker.h"

#include "base/ContextTrace.h"
#include "base/Result.h"
#include "storage/DbQuery.h"
#include "support/EngineDatabase.h"
#include "support/SchemaSupport.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>
#include <optional>

namespace quil {
namespace {

constexpr qint32 kUser = 1;
constexpr qint32 kOther = 2;

// A new database on the engine of the test.
class UnreadTrackerTest : public ::testing::TestWithParam<test::Engine> {
protected:
    void SetUp() override {
        QUILLON_SKIP_WITHOUT_SERVER(GetParam());
        database_.emplace(GetParam(), folder_);
        ASSERT_EQ(session_.Open(database_->Address()), hr::Ok);
    }
    // Adds a defect addressed to toId; lastread 0 leaves it unread. Returns its id.
    qint32 AddDefect(qint32 toId, double modified, double lastread = 0.0) {
        EXPECT_EQ(session_.Execute("INSERT INTO defectlist (statusid, subject, toid, fromid, "
                                   "modified, lastread) VALUES (1, 'x', ?, 2, ?, ?)",
                                   {toId, modified, lastread}),
                  hr::Ok);
        qint32 id = 0;
        EXPECT_EQ(session_.LastInsertId(id), hr::Ok);
        return id;
    }

    test::TestFolder folder_;
    test::ScriptedPrompt prompt_;
    std::optional<test::EngineDatabase> database_;
    db::Session session_;
    UnreadTracker tracker_;
};

TEST_P(UnreadTrackerTest, ReportsANewUnreadDefectOnceAndNeverOnTheFirstTest) {
    AddDefect(kUser, 46000.25);
    EXPECT_FALSE(tracker_.Test(session_, kUser)) << "the first test after opening";
    EXPECT_TRUE(tracker_.IsValid());

    AddDefect(kUser, 46000.5);
    EXPECT_TRUE(tracker_.Test(session_, kUser));
    EXPECT_FALSE(tracker_.Test(session_, kUser)) << "nothing changed since";
}

TEST_P(UnreadTrackerTest, OnlyUnreadDefectsAddressedToTheUserCount) {
    const qint32 id = AddDefect(kUser, 46000.25);
    EXPECT_FALSE(tracker_.Test(session_, kUser));

    AddDefect(kOther, 46001.0);
    AddDefect(kUser, 46001.0, 46001.5);
    EXPECT_FALSE(tracker_.Test(session_, kUser));

    // Changed again while still unread: the same defect with a new time is news.
    ASSERT_EQ(session_.Execute("UPDATE defectlist SET modified=46002.0 WHERE defect_id=?", {id}),
              hr::Ok);
    EXPECT_TRUE(tracker_.Test(session_, kUser));
}

TEST_P(UnreadTrackerTest, TheUsersOwnRememberedChangeIsNotNew) {
    EXPECT_FALSE(tracker_.Test(session_, kUser));
    const qint32 id = AddDefect(kUser, 46003.125);
    tracker_.RememberOwnChange(id, 46003.125);
    EXPECT_FALSE(tracker_.Test(session_, kUser));
}

TEST_P(UnreadTrackerTest, SeesOnlyTheTwentyFiveMostRecentlyModified) {
    for (int i = 0; i < 25; ++i)
        AddDefect(kUser, 46000.0 + i);
    EXPECT_FALSE(tracker_.Test(session_, kUser));

    AddDefect(kUser, 45000.0);
    EXPECT_FALSE(tracker_.Test(session_, kUser)) << "a 26th, older defect is out of sight";
    AddDefect(kUser, 47000.0);
    EXPECT_TRUE(tracker_.Test(session_, kUser));
}

TEST_P(UnreadTrackerTest, AfterInvalidatingTheNextTestIsAgainTheFirst) {
    EXPECT_FALSE(tracker_.Test(session_, kUser));
    tracker_.Invalidate();
    EXPECT_FALSE(tracker_.IsValid());
    AddDefect(kUser, 46000.25);
    EXPECT_FALSE(tracker_.Test(session_, kUser));
}

TEST_P(UnreadTrackerTest, AFailingQueryTravelsOnWithBothContexts) {
    // Renamed, not dropped: the server keeps a table that its view uses.
    ASSERT_EQ(session_.Execute("ALTER TABLE defectlist RENAME TO defectlist_away"), hr::Ok);
    TakeContextTrace(true);
    try {
        tracker_.Test(session_, kUser);
        ADD_FAILURE() << "the failure must travel on";
    } catch (CHResult& failure) {
        failure.MarkHandled();
    }
    EXPECT_EQ(TakeContextTrace(true).toStdString(),
              "testing for new unread entries\n building list of last modified and unread "
              "entries\n ");
}

INSTANTIATE_TEST_SUITE_P(Engines, UnreadTrackerTest, test::BothEngines(), test::EngineName);

} // namespace
} // namespace quil
