#include "document/DefectListModel.h"
#include "base/Check.h"
#include "defects/DefectColumns.h"
#include "defects/DefectSamples.h"
#include "document/DefectList.h"
#include "support/QtPrinters.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace quil {
namespace {

using test::SampleRecord;
using test::SmallLists;

TEST(DefectListModelTest, RowsAreFoundByIdAndKeepTheirTextsWhenOthersGo) {
    const LookupLists lists = SmallLists();
    DefectListModel model(lists);
    DefectRecord record = SampleRecord();
    std::vector<DefectRecord> batch;
    for (qint32 id : {5, 6, 7}) {
        record.Defect_ID = id;
        record.Subject = QStringLiteral("defect %1").arg(id);
        batch.push_back(record);
    }
    model.AppendRows(batch);
    EXPECT_EQ(model.RowOf(6), 1);
    EXPECT_EQ(model.Text(2, column::Subject), "defect 7");
    EXPECT_EQ(model.data(model.index(0, column::Status)).toString(), "new");

    model.RemoveRow(0);
    EXPECT_EQ(model.RowOf(5), -1);
    EXPECT_EQ(model.RowOf(7), 1);

    record.Defect_ID = 7;
    record.Subject = "seven, saved";
    QSignalSpy changed(&model, &DefectListModel::dataChanged);
    EXPECT_EQ(model.UpdateRow(record), 1);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(model.Text(1, column::Subject), "seven, saved");
    EXPECT_EQ(model.Text(1, column::Description).size(), 500) << "kept only as far as shown";

    record.Defect_ID = 9;
    EXPECT_EQ(model.UpdateRow(record), 2) << "an unknown defect is appended";
    EXPECT_EQ(model.DefectIdAt(2), 9);
    EXPECT_EQ(model.DefectIdAt(3), -1);
}

// The view names its columns before the first rows are read: the adapter it shows must take
// the captions of an empty list too, and pass them on once rows come.
TEST(DefectListModelTest, TheViewsAdapterTakesColumnCaptionsBeforeAnyRow) {
    const LookupLists lists = SmallLists();
    DefectList list(lists);
    QAbstractItemModel& shown = list.ViewModel();
    ASSERT_EQ(shown.rowCount(), 0);
    EXPECT_TRUE(shown.setHeaderData(column::Subject, Qt::Horizontal, QStringLiteral("Subject")));
    EXPECT_EQ(shown.headerData(column::Subject, Qt::Horizontal).toString(), "Subject");

    DefectRecord record = SampleRecord();
    list.Model().AppendRows(std::vector<DefectRecord>{record});
    EXPECT_EQ(shown.headerData(column::Subject, Qt::Horizontal).toString(), "Subject");
    EXPECT_EQ(shown.data(shown.index(0, column::Subject)).toString(), record.Subject);
}

// Rows kept as a view shows them: the texts of hidden columns cost nothing, and a long text
// shown costs about what the list shows of it, never what is stored.
TEST(DefectListModelTest, ARowCostsItsFixedValuesAndTheTextsItShows) {
    const LookupLists lists = SmallLists();
    DefectRecord record = SampleRecord();
    record.Subject = QStringLiteral("a subject of forty characters, or nearly");
    record.Description = QString(4000, QLatin1Char('d'));
    record.Comments = QString(4000, QLatin1Char('c'));
    constexpr int kRows = 2000;
    const struct {
        const char* name;
        std::vector<int> shown;
        std::size_t atLeast; // bytes per row
        std::size_t atMost;
    } cases[] = {
        {"no long text shown",
         {column::DefectID, column::Status, column::Subject, column::To, column::Opened,
          column::FoundVersion},
         40,
         300},
        {"the description shown", {column::Subject, column::Description}, 540, 1500},
        {"both shown", {column::Subject, column::Description, column::Comments}, 1040, 2600},
    };
    for (const auto& c : cases) {
        DefectListModel model(lists);
        ListRowBatch batch{ListFields(c.shown)};
        for (qint32 id = 1; id <= kRows; ++id) {
            record.Defect_ID = id;
            batch.Add(record);
        }
        model.AppendRows(batch);
        ASSERT_EQ(model.rowCount(), kRows) << c.name;
        const std::size_t perRow = model.ByteSize() / kRows;
        EXPECT_GE(perRow, c.atLeast) << c.name;
        EXPECT_LE(perRow, c.atMost) << c.name;
        EXPECT_EQ(model.Text(kRows - 1, column::Subject), record.Subject) << c.name;
    }
}

// What the rows were read without is never shown as an empty text: the model says it does
// not hold it, the view gets no text for it, and asking for its text is a fault.
TEST(DefectListModelTest, AColumnTheRowsWereReadWithoutIsNeitherShownNorMadeUp) {
    const LookupLists lists = SmallLists();
    DefectListModel model(lists);
    const std::vector<int> shown{column::DefectID, column::Subject, column::FoundVersion};
    EXPECT_TRUE(model.Holds({column::Description})) << "an empty list holds any column";
    ListRowBatch batch{ListFields(shown)};
    batch.Add(SampleRecord());
    model.AppendRows(batch);

    EXPECT_TRUE(model.Holds(shown));
    EXPECT_TRUE(model.Holds({column::LastRead})) << "the read mark is always read";
    for (int hidden : {column::Description, column::Comments, column::Status}) {
        EXPECT_FALSE(model.Holds({column::Subject, hidden})) << hidden;
        EXPECT_FALSE(model.data(model.index(0, hidden)).isValid()) << hidden;
        EXPECT_THROW(model.Text(0, hidden), check::precondition_violated) << hidden;
    }
    EXPECT_EQ(model.data(model.index(0, column::FoundVersion)).toString(), "1.0");

    // A saved defect's row keeps what the others keep, and shows its new texts.
    DefectRecord saved = SampleRecord();
    saved.Subject = QStringLiteral("saved");
    saved.foundversion = QStringLiteral("2.0");
    model.UpdateRow(saved);
    EXPECT_EQ(model.Text(0, column::Subject), "saved");
    EXPECT_EQ(model.Text(0, column::FoundVersion), "2.0");
    EXPECT_FALSE(model.Holds({column::Description}));

    // Emptied, the list takes what its next rows bring.
    model.Clear();
    model.AddRow(SampleRecord());
    EXPECT_TRUE(model.Holds({column::Description, column::Comments}));
    EXPECT_EQ(model.Text(0, column::Comments), "details");
}

} // namespace
} // namespace quil
