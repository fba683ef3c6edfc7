#include "document/DefectListModel.h"
#include "defects/DefectColumns.h"
#include "defects/DefectSamples.h"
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

} // namespace
} // namespace quil
