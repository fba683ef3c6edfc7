#include "DocumentFixture.h"

#include "base/MessageIds.h"
#include "base/Messages.h"
#include "filters_views/DefectColumnTable.h"
#include "storage/DbQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <memory>

namespace quil::test {
namespace {

// So many defects that their rows arrive in several batches, and take long enough to read
// that the load is still running when a test acts in its middle.
constexpr int kDefects = 40000;

// Documents whose list streams in through the event loop, as in the window.
class ListLoadingFixture : public DocumentFixture {
public:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "list_loading_test";
        static char* argv[] = {name, nullptr};
        application_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    static void TearDownTestSuite() { application_.reset(); }

protected:
    void SetUp() override {
        DocumentFixture::SetUp();
        if (Stopped())
            return;
        setup_.listStreams = true;
        Execute(QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                    "INSERT INTO defectlist (statusid, priorityid, severityid, componentid, "
                    "subject, description, toid, fromid, opened, modified, closed, lastread) "
                    "SELECT 1, 1, 1, 1, 'defect ' || i, 'text', 1001, 1002, 46000, 46000, 0, 1 "
                    "FROM n")
                    .arg(kDefects));
    }

    // Runs the event loop until the list has loaded; false when it never ends.
    static bool LoadEnds(CDefectDoc& document) {
        QElapsedTimer waited;
        waited.start();
        while (document.List().IsLoading() && !waited.hasExpired(60000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !document.List().IsLoading();
    }

    // A private filter with the text, switched on; its load has started.
    void SwitchFilterOn(CDefectDoc& document, const QString& text) {
        ChoosePrivateFilter(document, text);
        document.List().Refresh(); // loads the filter text, which "On" then checks
        ASSERT_TRUE(LoadEnds(document));
        document.List().SwitchFilter(true);
    }

    qint32 CountStored(const QString& condition) {
        qint64 count = 0;
        EXPECT_EQ(
            db::QueryInteger(session_, "SELECT count(*) FROM defectlist WHERE " + condition, count),
            hr::Ok);
        return qint32(count);
    }

    FakeFrame frame_;
    FakeForm form_;
    FakeListHeader header_;

private:
    static std::unique_ptr<QCoreApplication> application_;
};
std::unique_ptr<QCoreApplication> ListLoadingFixture::application_;

using ListLoadingTest = OnEachEngine<ListLoadingFixture>;

TEST_P(ListLoadingTest, TheRefreshReturnsAtOnceAndTheRowsArriveInBatches) {
    auto document = OpenAs("anna", frame_, form_, header_);
    EXPECT_TRUE(document->List().IsLoading());
    EXPECT_EQ(frame_.statusText, FormatMessage(msg::LoadingEntryCount, 0));
    std::vector<int> progress;
    std::vector<QString> texts;
    QObject::connect(&document->List(), &ListController::listProgress, [&](int rows) {
        progress.push_back(rows);
        texts.push_back(frame_.statusText);
    });
    ASSERT_TRUE(LoadEnds(*document));

    ASSERT_GE(progress.size(), 3u) << "several batches";
    EXPECT_EQ(progress.back(), kDefects);
    for (std::size_t i = 0; i < progress.size(); ++i) {
        const int before = i == 0 ? 0 : progress[i - 1];
        EXPECT_GT(progress[i], before);
        EXPECT_LE(progress[i] - before, 4000) << "a batch of a few thousand rows at most";
        EXPECT_EQ(texts[i], FormatMessage(msg::LoadingEntryCount, progress[i]));
    }
    EXPECT_EQ(document->List().Model().rowCount(), kDefects);
    EXPECT_EQ(frame_.statusText, FormatMessage(msg::EntryCount, kDefects));
    EXPECT_EQ(document->Current().Id(), document->List().Model().DefectIdAt(0))
        << "the first row becomes current once the list is read";
}

TEST_P(ListLoadingTest, TheOldRowsStayUntilTheNewOnesReplaceThem) {
    auto document = OpenAs("anna", frame_, form_, header_);
    ASSERT_TRUE(LoadEnds(*document));
    AddDefect("one more");
    int emptied = 0;
    QObject::connect(&document->List().Model(), &QAbstractItemModel::rowsRemoved, [&] {
        if (document->List().Model().rowCount() == 0)
            ++emptied;
    });
    int firstBatch = -1;
    QObject::connect(&document->List(), &ListController::listProgress, [&](int rows) {
        if (firstBatch < 0)
            firstBatch = rows;
    });

    document->OnRefreshCommand();
    EXPECT_EQ(document->List().Model().rowCount(), kDefects) << "still the old rows";
    ASSERT_TRUE(LoadEnds(*document));
    EXPECT_EQ(document->List().Model().rowCount(), kDefects + 1);
    EXPECT_EQ(emptied, 1) << "emptied once, when the first new rows took the old ones' place";
    EXPECT_LT(firstBatch, kDefects + 1);
}

TEST_P(ListLoadingTest, TheCurrentDefectIsSelectedAsSoonAsItsRowIsIn) {
    auto document = OpenAs("anna", frame_, form_, header_);
    ASSERT_TRUE(LoadEnds(*document));
    // Within the first batch, which holds at least one look at the clock's worth of rows.
    const qint32 current = document->List().Model().DefectIdAt(10);
    document->GoToDefect(current);

    bool loadingThen = false;
    int selectedThen = -1;
    int rowsThen = 0;
    QObject::connect(&document->List(), &ListController::listProgress, [&](int rows) {
        if (rowsThen > 0)
            return;
        rowsThen = rows;
        loadingThen = document->List().IsLoading();
        const QModelIndex focused = document->List().Selection().currentIndex();
        selectedThen = focused.isValid() ? focused.row() : -1;
    });
    document->List().Refresh();
    ASSERT_TRUE(LoadEnds(*document));
    EXPECT_TRUE(loadingThen);
    EXPECT_LT(rowsThen, kDefects);
    EXPECT_EQ(selectedThen, 10) << "selected with the first batch, not after the last";
    EXPECT_EQ(document->List().Selection().currentIndex().row(), 10);
    EXPECT_EQ(document->Current().Id(), current);
}

// A save needs the session the load reads with: it waits for the rest of the rows, then
// writes; the list and the session come out whole.
TEST_P(ListLoadingTest, ASaveDuringTheLoadWaitsForItAndLosesNoRow) {
    auto document = OpenAs("anna", frame_, form_, header_);
    ASSERT_TRUE(LoadEnds(*document));
    const qint32 current = document->Current().Id();
    ASSERT_GT(current, 0);

    document->List().Refresh();
    ASSERT_TRUE(document->List().IsLoading());
    form_.Edit([](DefectRecord& r) { r.Subject = "saved while loading"; });
    ASSERT_TRUE(document->Current().Save(false));

    EXPECT_FALSE(document->List().IsLoading());
    EXPECT_EQ(document->List().Model().rowCount(), kDefects);
    EXPECT_EQ(frame_.statusText, FormatMessage(msg::EntryCount, kDefects));
    EXPECT_EQ(CountStored("subject = 'saved while loading'"), 1);
    const int row = document->List().Model().RowOf(current);
    ASSERT_GE(row, 0);
    EXPECT_EQ(document->List().Model().Text(row, column::Subject), "saved while loading");
    // The session still serves: the next refresh reads everything again.
    document->List().Refresh();
    ASSERT_TRUE(LoadEnds(*document));
    EXPECT_EQ(document->List().Model().rowCount(), kDefects);
}

// What replaces or drops the list stops its load without a word.
TEST_P(ListLoadingTest, ASecondRefreshOrClosingTheDatabaseGivesTheLoadUp) {
    auto document = OpenAs("anna", frame_, form_, header_);
    document->List().Refresh();
    EXPECT_TRUE(document->List().IsLoading());
    ASSERT_TRUE(LoadEnds(*document));
    EXPECT_EQ(document->List().Model().rowCount(), kDefects);
    EXPECT_EQ(frame_.statusText, FormatMessage(msg::EntryCount, kDefects));

    document->List().Refresh();
    document->CloseDatabase();
    EXPECT_FALSE(document->List().IsLoading());
    EXPECT_FALSE(document->Keeper().IsConnected());
    document->ReopenAfterIdleClose();
    document->List().Refresh();
    ASSERT_TRUE(LoadEnds(*document));
    EXPECT_EQ(document->List().Model().rowCount(), kDefects);
}

// The user's stop: the rows read so far stay, the count text says the list is incomplete,
// no message box; the next refresh reads the whole list again.
TEST_P(ListLoadingTest, StopLeavesTheRowsReadSoFarAndTheNextRefreshIsComplete) {
    auto document = OpenAs("anna", frame_, form_, header_);
    ASSERT_TRUE(LoadEnds(*document));
    document->List().Refresh();
    QObject::connect(&document->List(), &ListController::listProgress, [&] {
        if (document->List().IsLoading())
            document->List().StopLoading();
    });
    ASSERT_TRUE(LoadEnds(*document));
    const int rows = document->List().Model().rowCount();
    EXPECT_GT(rows, 0);
    EXPECT_LT(rows, kDefects);
    EXPECT_EQ(frame_.statusText, FormatMessage(msg::StoppedEntryCount, rows));
    document->List().UpdateCountText();
    EXPECT_EQ(frame_.statusText, FormatMessage(msg::StoppedEntryCount, rows))
        << "still incomplete when counted again";

    QObject::disconnect(&document->List(), &ListController::listProgress, nullptr, nullptr);
    document->List().Refresh();
    ASSERT_TRUE(LoadEnds(*document));
    EXPECT_EQ(document->List().Model().rowCount(), kDefects);
    EXPECT_EQ(frame_.statusText, FormatMessage(msg::EntryCount, kDefects));
}

// A filter whose first row takes very long (an allowed count over a cross join) is stopped by
// the engine at once, not at the filter's time limit.
TEST_P(ListLoadingTest, StopEndsTheWaitOfASlowFilterForItsFirstRow) {
    auto document = OpenAs("anna", frame_, form_, header_);
    ASSERT_TRUE(LoadEnds(*document));
    SwitchFilterOn(*document, "(SELECT count(*) FROM defectlist a, defectlist b, defectlist c "
                              "WHERE a.subject <> b.subject) > 0");
    ASSERT_TRUE(document->List().IsLoading());
    QElapsedTimer waited;
    waited.start();
    while (!waited.hasExpired(300))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(document->List().IsLoading()) << "the filter is slow enough";

    QElapsedTimer stopping;
    stopping.start();
    document->List().StopLoading();
    EXPECT_LT(stopping.elapsed(), 5000);
    EXPECT_FALSE(document->List().IsLoading());
    EXPECT_EQ(document->List().Model().rowCount(), 0);
    EXPECT_EQ(frame_.statusText, FormatMessage(msg::StoppedEntryCount, 0));

    document->List().SwitchFilter(false);
    ASSERT_TRUE(LoadEnds(*document));
    EXPECT_EQ(document->List().Model().rowCount(), kDefects);
}

INSTANTIATE_TEST_SUITE_P(Engines, ListLoadingTest, BothEngines(), EngineName);

} // namespace
} // namespace quil::test
