#include "document/DefectListModel.h"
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

} // namespace
} // namespace quil
