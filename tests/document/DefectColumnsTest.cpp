/*
 * Checks the defect list's column table and the list model. The table covers column names and sort
 * expressions for the 18 column ids, each column's display text through lookup lists, and how a
 * stakeholder's name is chosen. The model keeps rows findable by defect id through appends,
 * removals and updates.
 */
#include "document/DefectColumns.h"
#include "document/DefectListModel.h"
#include "storage/AutomationDate.h"
#include "support/QtPrinters.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace quil {
namespace {

// The stakeholders cover each naming case in turn: display name, login only, mail only, and
// nothing at all.
LookupLists SmallLists() {
    LookupLists lists;
    lists.statuses = {{1, "new", 1, ""}, {10, "closed", 10, ""}};
    lists.stakeholders = {{"Anna Berg", "anna@team", "anna", 1001},
                          {"", "tom@team", "tom", 1002},
                          {"", "mail@only", "", 1003},
                          {"", "", "", 1004}};
    lists.priorities = {{"high", 1}};
    lists.severities = {{"minor", 2}};
    lists.components = {{"core", 3}};
    return lists;
}

// ToID 42 is missing from the stakeholders. The 600-character description exceeds the list's text
// limit. Closed and lastread are left unset.
DefectRecord SampleRecord() {
    DefectRecord record;
    record.Defect_ID = 17;
    record.StatusID = 1;
    record.Subject = "subject";
    record.ToID = 42;
    record.FromID = 1002;
    record.PriorityID = 1;
    record.SeverityID = 2;
    record.ComponentID = 3;
    record.FoundBuild = 120;
    record.FixedBuild = 121;
    record.Description = QString(600, QLatin1Char('d'));
    record.Comments = "details";
    record.Opened = ToAutomationDate(QDateTime(QDate(2026, 12, 14), QTime(10, 30)));
    record.Modified = record.Opened;
    record.foundversion = "1.0";
    record.fixedversion = "1.1";
    return record;
}

// Ids outside 0 to 17 have no name. Only ids 10 and 14 are flagged as long texts.
TEST(DefectColumnsTest, NamesAndSortExpressionsExistForTheEighteenColumnsOnly) {
    EXPECT_EQ(ColumnName(0), QString("DefectID"));
    EXPECT_EQ(ColumnName(17), QString("fixedversion"));
    EXPECT_FALSE(ColumnName(18).has_value());
    EXPECT_FALSE(ColumnName(-1).has_value());
    EXPECT_EQ(ColumnSortExpression(1).expression, "Status.sys_sortorder");
    for (int id = 0; id < kColumnCount; ++id)
        EXPECT_EQ(ColumnSortExpression(id).longText, id == 10 || id == 14) << id;
}

TEST(DefectColumnsTest, EachColumnShowsItsTextWithLookupsAndDates) {
    const LookupLists lists = SmallLists();
    const DefectRecord record = SampleRecord();
    struct Case {
        int column;
        QString expected;
    };
    const QString opened = AutomationDateText(record.Opened);
    // An unknown addressee shows as "-- 42 --", the author by login "tom", and unset dates as "-".
    // Column 18 gives "unknown column index".
    const Case cases[] = {
        {column::DefectID, "17"},      {column::Status, "new"},       {column::Subject, "subject"},
        {column::To, "-- 42 --"},      {column::From, "tom"},         {column::Priority, "high"},
        {column::Severity, "minor"},   {column::Component, "core"},   {column::FoundBuild, "120"},
        {column::FixedBuild, "121"},   {column::Opened, opened},      {column::Modified, opened},
        {column::Closed, "-"},         {column::Comments, "details"}, {column::LastRead, "-"},
        {column::FoundVersion, "1.0"}, {column::FixedVersion, "1.1"}, {18, "unknown column index"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColumnText(record, c.column, kListTextLimit, lists), c.expected) << c.column;
    // kListTextLimit clips the 600-character description to 500 characters; -1 leaves it whole.
    EXPECT_EQ(ColumnText(record, column::Description, kListTextLimit, lists).size(), 500);
    EXPECT_EQ(ColumnText(record, column::Description, -1, lists).size(), 600);
    EXPECT_FALSE(opened.isEmpty());
}

TEST(DefectColumnsTest, AStakeholderIsShownByDisplayLoginOrMailName) {
    const LookupLists lists = SmallLists();
    EXPECT_EQ(LookupText(lists.stakeholders, 1001), "Anna Berg");
    EXPECT_EQ(LookupText(lists.stakeholders, 1002), "tom");
    EXPECT_EQ(LookupText(lists.stakeholders, 1003), "mail@only");
    EXPECT_EQ(LookupText(lists.stakeholders, 1004), "");
    EXPECT_EQ(LookupText(lists.stakeholders, 42), "-- 42 --");
}

// Removing row 0 drops defect 5 and moves defect 7 from row 2 to row 1. UpdateRow returns the row
// it changed and emits one dataChanged. A row stores only the clipped text, so the description
// stays 500 long. An unknown id is appended at the end, and DefectIdAt past the end gives -1.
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
