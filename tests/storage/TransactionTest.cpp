/*
 * Tests RunInTransaction and ReportDbError against a session on a one-row table. Each test queues
 * the user's answers on a ScriptedPrompt, runs an operation that receives the session and returns
 * whether it succeeded, and then checks how many attempts ran, which rows survived, which
 * questions were asked, that no transaction is left open and that the wait cursor is balanced.
 * RowChangedByOtherUser raised through CHResult::Check is the failure that leads to the retry
 * question, while any other exception leaves RunInTransaction after the rollback.
 */
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/Result.h"
#include "storage/DbQuery.h"
#include "storage/DbReports.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace quil {
namespace {

using test::ScriptedPrompt;
using Kind = ScriptedPrompt::Kind;

class TransactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The table starts with the single row x = 1, so a count of 1 afterwards means nothing an
        // operation wrote survived.
        const QString path =
            folder_.CreateDatabase("team.quil", "CREATE TABLE t (x int); INSERT INTO t VALUES (1)");
        ASSERT_EQ(session_.Open(path), hr::Ok);
    }
    qint64 Rows() {
        // Starting at -1 means that a query which leaves the count untouched cannot pass as an
        // empty table.
        qint64 count = -1;
        EXPECT_EQ(db::QueryInteger(session_, "SELECT count(*) FROM t", count), hr::Ok);
        return count;
    }
    // Adds a row, then fails with the engine's "row changed" code.
    static bool AddRowThenFail(db::Session& session) {
        EXPECT_EQ(session.Execute("INSERT INTO t VALUES (2)"), hr::Ok);
        // Check() on this failing code does not return normally here, because the tests count a
        // retry after it; the row inserted just above must therefore be undone by the rollback.
        CHResult failed = hr::RowChangedByOtherUser;
        failed.Check();
        return true;
    }

    test::TestFolder folder_;
    db::Session session_;
    // Records every question the code under test asks and answers each one from the queue filled
    // by AnswerRetry and AnswerMessage.
    ScriptedPrompt prompt_;
};

TEST_F(TransactionTest, AnOperationThatDeclinesIsRolledBackAndCountsAsFailed) {
    int attempts = 0;
    prompt_.AnswerRetry(answer::Cancel);
    // The arguments are the operation, the session, whether to use a transaction, and the retry
    // dialog's countdown in seconds (3, checked again in the retry test).
    const bool done = RunInTransaction(
        [&](db::Session& s) {
            ++attempts;
            EXPECT_EQ(s.Execute("INSERT INTO t VALUES (2)"), hr::Ok);
            return false;
        },
        session_, true, 3);
    EXPECT_FALSE(done) << "a declined update must never be reported as stored";
    EXPECT_EQ(attempts, 1);
    // The row 2 that the declined attempt inserted was rolled back.
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(prompt_.Asks(Kind::Retry).size(), 1u);
    EXPECT_FALSE(session_.InTransaction());
    EXPECT_EQ(prompt_.WaitCursorDepth(), 0);
}

TEST_F(TransactionTest, WithoutATransactionTheOperationsAnswerDecides) {
    EXPECT_TRUE(RunInTransaction([](db::Session&) { return true; }, session_, false, 3));
    EXPECT_TRUE(prompt_.Log().empty());

    // Declining without a transaction is a failed attempt, so the user is asked to retry.
    prompt_.AnswerRetry(answer::Cancel);
    EXPECT_FALSE(RunInTransaction([](db::Session&) { return false; }, session_, false, 3));
    EXPECT_EQ(prompt_.Asks(Kind::Retry).size(), 1u);
    EXPECT_EQ(prompt_.WaitCursorDepth(), 0);
}

TEST_F(TransactionTest, AFailedAttemptIsUndoneAndRetriedAfterTheDialog) {
    int attempts = 0;
    prompt_.AnswerRetry(answer::Retry);
    const bool done = RunInTransaction(
        [&](db::Session& s) {
            ++attempts;
            // The first attempt inserts 2 and then fails, and the second inserts 3. With the
            // rollback the sum is 1 + 3 = 4; without it the sum would be 1 + 2 + 3 = 6.
            return attempts == 1 ? AddRowThenFail(s)
                                 : Succeeded(s.Execute("INSERT INTO t VALUES (3)"));
        },
        session_, true, 3);
    EXPECT_TRUE(done);
    EXPECT_EQ(attempts, 2);
    qint64 sum = 0;
    ASSERT_EQ(db::QueryInteger(session_, "SELECT sum(x) FROM t", sum), hr::Ok);
    EXPECT_EQ(sum, 4) << "the first attempt's row must have been rolled back";
    const auto asked = prompt_.Asks(Kind::Retry);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].text.isEmpty()) << "the dialog shows its own text";
    EXPECT_EQ(asked[0].retry.countdownSeconds, 3);
    EXPECT_EQ(asked[0].retry.icon, RetryIcon::Information);
    EXPECT_TRUE(asked[0].retry.hideWithOwner);
    EXPECT_EQ(prompt_.WaitCursorDepth(), 0);
}

TEST_F(TransactionTest, GivesUpAfterEightAttemptsOrWhenTheUserCancels) {
    int attempts = 0;
    // Seven Retry answers cover the questions between eight failing attempts, and the run is
    // expected to stop at the eighth without succeeding.
    for (int i = 0; i < 7; ++i)
        prompt_.AnswerRetry(answer::Retry);
    EXPECT_FALSE(RunInTransaction(
        [&](db::Session& s) {
            ++attempts;
            return AddRowThenFail(s);
        },
        session_, true, 3));
    EXPECT_EQ(attempts, 8);
    EXPECT_EQ(Rows(), 1);

    attempts = 0;
    // A single Cancel after the first failure ends the run at once.
    prompt_.AnswerRetry(answer::Cancel);
    EXPECT_FALSE(RunInTransaction(
        [&](db::Session& s) {
            ++attempts;
            return AddRowThenFail(s);
        },
        session_, true, 3));
    EXPECT_EQ(attempts, 1);
    EXPECT_FALSE(session_.InTransaction());
}

TEST_F(TransactionTest, OtherExceptionsPassThroughAfterRollingBack) {
    // The run without a transaction comes first: its row 2 has nothing to roll it back, while the
    // later transactional run's row is removed.
    for (const bool useTransaction : {false, true}) {
        SCOPED_TRACE(useTransaction);
        EXPECT_THROW(RunInTransaction(
                         [](db::Session& s) -> bool {
                             EXPECT_EQ(s.Execute("INSERT INTO t VALUES (2)"), hr::Ok);
                             throw std::runtime_error("boom");
                         },
                         session_, useTransaction, 3),
                     std::runtime_error);
        // The wait cursor must be restored even when the exception leaves RunInTransaction.
        EXPECT_EQ(prompt_.WaitCursorDepth(), 0);
    }
    // The transaction's row is gone and no write lock is left for other workstations.
    EXPECT_FALSE(session_.InTransaction());
    EXPECT_EQ(Rows(), 2) << "only the row written without a transaction stays";
}

TEST(ReportDbErrorTest, ChoosesTheMessageAndButtonsByCode) {
    ScriptedPrompt prompt;
    // Success codes, including EndOfRowset, return Ok without showing anything.
    EXPECT_EQ(ReportDbError(hr::Ok), answer::Ok);
    EXPECT_EQ(ReportDbError(hr::EndOfRowset), answer::Ok);
    EXPECT_TRUE(prompt.Log().empty());

    prompt.AnswerMessage(answer::Cancel);
    // The conflict code shows the ConflictDiscardChanges text with Ok and Cancel and returns
    // whichever answer the user gave. Any other code shows the generic text with the code in hex
    // and only an Ok button.
    EXPECT_EQ(ReportDbError(hr::RowChangedByOtherUser), answer::Cancel);
    prompt.AnswerMessage(answer::Ok);
    EXPECT_EQ(ReportDbError(hr::Fail), answer::Ok);
    const auto asked = prompt.Asks(Kind::Message);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, MessageText(msg::ConflictDiscardChanges));
    EXPECT_EQ(asked[0].style & mb::ButtonMask, mb::OkCancel);
    EXPECT_EQ(asked[1].text,
              QStringLiteral("A database error has occurred. The current operation "
                             "could not be completed. The error code is 0x80004005."));
    EXPECT_EQ(asked[1].style & mb::ButtonMask, mb::Ok);
}

} // namespace
} // namespace quil
