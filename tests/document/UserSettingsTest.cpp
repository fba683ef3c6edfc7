#include "document/UserSettings.h"

#include "base/ContextTrace.h"
#include "base/Result.h"
#include "storage/DbSession.h"
#include "support/EngineDatabase.h"
#include "support/SchemaSupport.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>
#include <optional>

namespace quil {
namespace {

using test::ScriptedPrompt;
using Kind = ScriptedPrompt::Kind;

constexpr double kNow = 46005.5;

const char* kStored = "SELECT LastDefectId, LastFilterId, LastFilterState, LastViewId, UserId, "
                      "LastMyDefectsState, Hotkey, LastTemplateId, AutoRefreshList, AutoCloseDB, "
                      "NotifyOfChanges, dateLastSaved FROM UserSettings";

UserSettings Customized() {
    UserSettings settings;
    settings.LastDefectId = 42;
    settings.LastFilterId = 4;
    settings.LastFilterState = true;
    settings.LastViewId = 2;
    settings.UserId = 7;
    settings.LastMyDefectsState = true;
    settings.Hotkey = 0x341;
    settings.LastTemplateId = 12;
    settings.AutoRefreshList = 0;
    settings.AutoCloseDB = 15;
    settings.NotifyOfChanges = 0;
    return settings;
}

class UserSettingsFixture : public ::testing::Test, public test::OnEngine {
protected:
    void SetUp() override {
        QUILLON_SKIP_WITHOUT_SERVER(TheEngine());
        database_.emplace(TheEngine(), folder_);
        path_ = database_->Address();
        ASSERT_EQ(session_.Open(path_), hr::Ok);
    }

    test::TestFolder folder_;
    ScriptedPrompt prompt_;
    std::optional<test::EngineDatabase> database_;
    QString path_;
    db::Session session_;
};
using UserSettingsTest = test::OnEachEngine<UserSettingsFixture>;

TEST_P(UserSettingsTest, AUserWithoutARowHasNoneAndGetsTheDefaultsWritten) {
    EXPECT_EQ(ReadUserSettings(session_, 7), std::nullopt);

    UserSettings defaults;
    defaults.UserId = 7;
    ASSERT_TRUE(WriteUserSettings(session_, defaults, kNow));
    // View 1, filter 1, both switches off, Ctrl + keypad plus, refresh 60, close 5, notify on.
    EXPECT_EQ(test::Rows(session_, kStored),
              QStringList({"0|1|0|1|7|0|619|0|60|5|-1|" + QString::number(kNow)}));
    EXPECT_TRUE(prompt_.Asks(Kind::Retry).empty());
}

TEST_P(UserSettingsTest, WhatIsWrittenIsReadBack) {
    const UserSettings written = Customized();
    ASSERT_TRUE(WriteUserSettings(session_, written, kNow));
    EXPECT_EQ(ReadUserSettings(session_, written.UserId), written);
    EXPECT_EQ(ReadUserSettings(session_, 8), std::nullopt) << "another user's row is not read";
    // The switches are stored as 1, not as the -1 of the in-memory flags.
    EXPECT_EQ(test::Rows(session_, "SELECT LastFilterState, LastMyDefectsState FROM UserSettings"),
              QStringList({"1|1"}));
}

TEST_P(UserSettingsTest, ASecondWriteUpdatesTheUsersRow) {
    UserSettings settings = Customized();
    ASSERT_TRUE(WriteUserSettings(session_, settings, kNow));
    UserSettings other;
    other.UserId = 9;
    ASSERT_TRUE(WriteUserSettings(session_, other, kNow));

    settings.LastDefectId = 43;
    settings.LastFilterState = false;
    settings.AutoRefreshList = 30;
    ASSERT_TRUE(WriteUserSettings(session_, settings, kNow + 1));
    EXPECT_EQ(ReadUserSettings(session_, settings.UserId), settings);
    EXPECT_EQ(
        test::Rows(session_, "SELECT UserId, dateLastSaved FROM UserSettings ORDER BY UserId"),
        QStringList({"7|" + QString::number(kNow + 1), "9|" + QString::number(kNow)}));
}

TEST_P(UserSettingsTest, StoredSwitchesAreTrueWhenNotZeroAndNotificationKeepsItsValue) {
    ASSERT_EQ(session_.Execute("INSERT INTO UserSettings (UserId, LastFilterState, "
                               "LastMyDefectsState, NotifyOfChanges) VALUES (3, -1, 2, 1)"),
              hr::Ok);
    const std::optional<UserSettings> read = ReadUserSettings(session_, 3);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->LastFilterState);
    EXPECT_TRUE(read->LastMyDefectsState);
    EXPECT_EQ(read->NotifyOfChanges, 1);
    // Columns left empty arrive as 0.
    EXPECT_EQ(read->LastDefectId, 0);
    EXPECT_EQ(read->AutoCloseDB, 0);
}

TEST_P(UserSettingsTest, ASettingsQueryThatCannotRunFailsTheLoad) {
    ASSERT_EQ(session_.Execute("DROP TABLE UserSettings"), hr::Ok);
    TakeContextTrace(true);
    try {
        ReadUserSettings(session_, 7);
        ADD_FAILURE() << "the failure must travel on";
    } catch (CHResult& failure) {
        failure.MarkHandled();
    }
    EXPECT_EQ(TakeContextTrace(true).toStdString(), "Loading user settings\n ");
}

// Another workstation holds a write transaction, so the save waits for the retry dialog.
// File only: the file's lock of the whole database and its busy timeout.
class LockedUserSettingsTest : public test::OnFileOnly<UserSettingsFixture> {
protected:
    void SetUp() override {
        UserSettingsFixture::SetUp();
        // A short wait for the lock keeps each failed attempt quick.
        ASSERT_EQ(session_.Execute("PRAGMA busy_timeout=50"), hr::Ok);
        ASSERT_EQ(other_.Open(path_), hr::Ok);
        ASSERT_EQ(other_.BeginTransaction(), hr::Ok);
    }

    db::Session other_;
};

TEST_F(LockedUserSettingsTest, RetriesOnceTheOtherWorkstationIsDone) {
    prompt_.AnswerRetry(answer::Retry, [this] { other_.Abort(); });
    ASSERT_TRUE(WriteUserSettings(session_, Customized(), kNow));
    const auto asked = prompt_.Asks(Kind::Retry);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].retry.countdownSeconds, 3);
    EXPECT_EQ(ReadUserSettings(session_, 7), Customized());
    EXPECT_FALSE(session_.InTransaction()) << "the save runs without a transaction";
}

TEST_F(LockedUserSettingsTest, CancellingTheRetryDialogReportsFailure) {
    prompt_.AnswerRetry(answer::Cancel);
    EXPECT_FALSE(WriteUserSettings(session_, Customized(), kNow));
    EXPECT_EQ(prompt_.Asks(Kind::Retry).size(), 1u);
    other_.Abort();
    EXPECT_EQ(ReadUserSettings(session_, 7), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Engines, UserSettingsTest, test::BothEngines(), test::EngineName);

} // namespace
} // namespace quil
