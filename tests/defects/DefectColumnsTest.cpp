/*
 * Tests the defect list's columns: their names and sort expressions by index, the text each column
 * shows for the sample record and lookup lists, and how a stakeholder is named. Index 18 lies
 * outside the columns: it has no name and shows "unknown column index".
 */
#include "defects/DefectColumns.h"
#include "defects/DefectSamples.h"
#include "storage/AutomationDate.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace quil {
namespace {

using test::SampleRecord;
using test::SmallLists;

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
    // ToID 42 is in no stakeholder entry, so To shows the id between dashes; Closed and LastRead
    // are unset in the sample and show "-".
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
    // The 600-character sample description comes back as 500 characters with kListTextLimit and
    // whole when the limit is -1.
    EXPECT_EQ(ColumnText(record, column::Description, kListTextLimit, lists).size(), 500);
    EXPECT_EQ(ColumnText(record, column::Description, -1, lists).size(), 600);
    // Keeps the Opened and Modified cases from passing with empty text on both sides.
    EXPECT_FALSE(opened.isEmpty());
}

// The display name wins, then the login, then the mail; an entry with all three empty gives empty
// text, and an id absent from the list gives "-- 42 --".
TEST(DefectColumnsTest, AStakeholderIsShownByDisplayLoginOrMailName) {
    const LookupLists lists = SmallLists();
    EXPECT_EQ(LookupText(lists.stakeholders, 1001), "Anna Berg");
    EXPECT_EQ(LookupText(lists.stakeholders, 1002), "tom");
    EXPECT_EQ(LookupText(lists.stakeholders, 1003), "mail@only");
    EXPECT_EQ(LookupText(lists.stakeholders, 1004), "");
    EXPECT_EQ(LookupText(lists.stakeholders, 42), "-- 42 --");
}

} // namespace
} // namespace quil
