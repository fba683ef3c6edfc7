/*
 * Tests how a defect document applies status changes, run once per database engine. The fixture
 * adds a defect with status kReleased, opens a document as "anna" and makes that defect current.
 * The tests then call ApplyStatusChange and check the in-memory record, its history text, the
 * prompts shown to the user and the stored row.
 */
#include "DocumentFixture.h"

#include "base/Check.h"
#include "defects/HistoryLog.h"
#include "defects/SpecialStatuses.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace quil::test {
namespace {

constexpr qint32 kReleased = 6;
constexpr qint32 kReopened = 11;

class DefectDocStatusFixture : public DocumentFixture {
protected:
    void SetUp() override {
        DocumentFixture::SetUp();
        // When the base fixture has stopped, no defect or document is set up, so the tests must
        // not rely on them.
        if (Stopped())
            return;
        defect_ = AddDefect("shipped", kAnna, kTom, kReleased);
        document_ = OpenAs("anna", frame_, form_, header_);
        document_->GoToDefect(defect_);
        // Each test assumes the added defect is the current record.
        ASSERT_EQ(document_->Current().Record().Defect_ID, defect_);
    }

    // Builds one expected history line: a fixed day in the locale's short format, then the middle
    // text and the comment, separated by tabs and ending with a newline.
    static QString Entry(const QString& middle, const QString& comment) {
        return QLocale().toString(QDate(2026, 12, 14), QLocale::ShortFormat) + "\t" + middle +
               "\t" + comment + "\n";
    }

    FakeFrame frame_;
    FakeForm form_;
    FakeListHeader header_;
    qint32 defect_ = 0;
    std::unique_ptr<CDefectDoc> document_;
};
using DefectDocStatusTest = test::OnEachEngine<DefectDocStatusFixture>;

TEST_P(DefectDocStatusTest, ClosingStampsTheDateAndReopeningEmptiesIt) {
    const DefectRecord& record = document_->Current().Record();
    // A defect that has not been closed starts with an empty Closed date.
    ASSERT_EQ(record.Closed, DefectRecord::EmptyDate);

    document_->Current().ApplyStatusChange(defect_, status::Closed, "shipped with 2.1");
    EXPECT_EQ(record.StatusID, status::Closed);
    EXPECT_EQ(record.Closed, clock_.NowDate());
    EXPECT_EQ(document_->NowDate(), clock_.NowDate());
    EXPECT_EQ(record.History, Entry("closed (Anna Berg)", "shipped with 2.1"));

    // Moving the clock an hour still leaves both history entries on the same expected day.
    clock_.seconds += 3600;
    document_->Current().ApplyStatusChange(defect_, kReopened, "");
    EXPECT_EQ(record.StatusID, kReopened);
    EXPECT_EQ(record.Closed, DefectRecord::EmptyDate);
    EXPECT_EQ(record.History,
              Entry("closed (Anna Berg)", "shipped with 2.1") + Entry("reopened (Anna Berg)", ""));
    // Only the record changed; the change is stored with the next save.
    EXPECT_EQ(
        Query(QStringLiteral("SELECT statusid FROM defectlist WHERE defect_id=%1").arg(defect_)),
        QStringList{"6"});
}

// The status chosen in the dialog belongs to the defect it was opened for: once another defect
// is current, or none since the idle connection closed, nothing changes and the user is told.
TEST_P(DefectDocStatusTest, AStatusForADefectNoLongerCurrentChangesNothingAndSaysSo) {
    const qint32 other = AddDefect("other", kAnna, kTom, kReleased);
    const struct {
        const char* name;
        std::function<void(CDefectDoc&)> meanwhile;
    } cases[] = {
        {"another defect became current", [&](CDefectDoc& doc) { doc.GoToDefect(other); }},
        {"the idle connection closed",
         [](CDefectDoc& doc) { doc.OnCountdown(Countdown::CloseConnection); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFrame frame;
        FakeForm form;
        FakeListHeader header;
        // Each case opens its own document, so the fixture's document_ is not disturbed.
        const auto doc = OpenAs("anna", frame, form, header);
        doc->GoToDefect(defect_);
        ASSERT_TRUE(doc->Current().IsLoaded());
        c.meanwhile(*doc);
        // The snapshot and message count taken after the interruption let the test check only what
        // the refused change did.
        const DefectRecord before = doc->Current().Record();
        const int asked = int(prompt_.MessageTexts().size());

        // Queues the Ok answer for the message box the refused change shows.
        prompt_.AnswerMessage(answer::Ok);
        EXPECT_FALSE(doc->Current().ApplyStatusChange(defect_, status::Closed, "too late"));
        EXPECT_EQ(prompt_.MessageTexts().mid(asked),
                  QStringList{QStringLiteral("Defect %1 is no longer the current defect, so its "
                                             "status was not changed.")
                                  .arg(defect_)});
        EXPECT_EQ(doc->Current().Record(), before);
        EXPECT_FALSE(form.modified);
    }
    // The query returns each row as status and history joined by "|", so "6|" means status
    // kReleased and no history for both defects.
    EXPECT_EQ(Query(QStringLiteral("SELECT statusid, coalesce(history, '') FROM defectlist WHERE "
                                   "defect_id IN (%1, %2) ORDER BY defect_id")
                        .arg(defect_)
                        .arg(other)),
              (QStringList{"6|", "6|"}));
}

// A history that others filled up is the defect's content: the change is refused with a
// word to the user, and nothing of it is set.
TEST_P(DefectDocStatusTest, AFullHistoryRefusesTheChangeBeforeAnythingIsSet) {
    document_->Current().ApplyStatusChange(defect_, status::Closed, "");
    DefectRecord full = document_->Current().Record();
    const double closed = full.Closed;
    ASSERT_NE(closed, DefectRecord::EmptyDate);
    // This history is so long that appending the reopen entry and its comment must be refused.
    full.History = QString(7900, QLatin1Char('x'));
    // Loads the long history into the current record, as if it had been edited on the page.
    document_->Current().TakePageEdits(full);

    prompt_.AnswerMessage(answer::Ok);
    EXPECT_FALSE(document_->Current().ApplyStatusChange(defect_, kReopened, QString(100, QLatin1Char('y'))));
    EXPECT_EQ(prompt_.MessageTexts(), QStringList{HistoryFullText()});
    const DefectRecord& record = document_->Current().Record();
    // The status and the Closed date stay as they were, which shows the refusal happens before any
    // field is set.
    EXPECT_EQ(record, full);
    EXPECT_EQ(record.StatusID, status::Closed);
    EXPECT_EQ(record.Closed, closed);
}

// Runs every test in the suite once per engine from BothEngines, naming each run with EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, DefectDocStatusTest, test::BothEngines(), test::EngineName);

} // namespace
} // namespace quil::test
