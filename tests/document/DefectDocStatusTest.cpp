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
        if (Stopped())
            return;
        defect_ = AddDefect("shipped", kAnna, kTom, kReleased);
        document_ = OpenAs("anna", frame_, form_, header_);
        document_->GoToDefect(defect_);
        ASSERT_EQ(document_->Current().Record().Defect_ID, defect_);
    }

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
    ASSERT_EQ(record.Closed, DefectRecord::EmptyDate);

    document_->Current().ApplyStatusChange(status::Closed, "shipped with 2.1");
    EXPECT_EQ(record.StatusID, status::Closed);
    EXPECT_EQ(record.Closed, clock_.NowDate());
    EXPECT_EQ(document_->NowDate(), clock_.NowDate());
    EXPECT_EQ(record.History, Entry("closed (Anna Berg)", "shipped with 2.1"));

    clock_.seconds += 3600;
    document_->Current().ApplyStatusChange(kReopened, "");
    EXPECT_EQ(record.StatusID, kReopened);
    EXPECT_EQ(record.Closed, DefectRecord::EmptyDate);
    EXPECT_EQ(record.History,
              Entry("closed (Anna Berg)", "shipped with 2.1") + Entry("reopened (Anna Berg)", ""));
    // Only the record changed; the change is stored with the next save.
    EXPECT_EQ(
        Query(QStringLiteral("SELECT statusid FROM defectlist WHERE defect_id=%1").arg(defect_)),
        QStringList{"6"});
}

// A history that others filled up is the defect's content: the change is refused with a
// word to the user, and nothing of it is set.
TEST_P(DefectDocStatusTest, AFullHistoryRefusesTheChangeBeforeAnythingIsSet) {
    document_->Current().ApplyStatusChange(status::Closed, "");
    DefectRecord full = document_->Current().Record();
    const double closed = full.Closed;
    ASSERT_NE(closed, DefectRecord::EmptyDate);
    full.History = QString(7900, QLatin1Char('x'));
    document_->Current().TakePageEdits(full);

    prompt_.AnswerMessage(answer::Ok);
    EXPECT_FALSE(document_->Current().ApplyStatusChange(kReopened, QString(100, QLatin1Char('y'))));
    EXPECT_EQ(prompt_.MessageTexts(), QStringList{HistoryFullText()});
    const DefectRecord& record = document_->Current().Record();
    EXPECT_EQ(record, full);
    EXPECT_EQ(record.StatusID, status::Closed);
    EXPECT_EQ(record.Closed, closed);
}

INSTANTIATE_TEST_SUITE_P(Engines, DefectDocStatusTest, test::BothEngines(), test::EngineName);

} // namespace
} // namespace quil::test
