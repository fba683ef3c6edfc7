/*
 * Tests how a view's columns are laid into a list header and read back. SetupListColumns shows the
 * view's captions in stored order, gives hidden columns width 0, cuts the list to the view's
 * column count, uses a built-in ten-column layout for an empty view, and falls back to natural
 * order when the stored order is impossible. ReadBackListColumns copies widths, hiding and order
 * from the header into the view, and returns true and marks the view modified only when something
 * differs. The popup items, column toggling, sort indicator and content fitting are all built on
 * this pair.
 */
#include "filters_views/ListColumns.h"
#include "FreshDatabase.h"
#include "ViewTestSupport.h"
#include "filters_views/DefectColumnTable.h"
#include "filters_views/ViewSettings.h"
#include "support/FakeListHeader.h"

#include <functional>
#include <gtest/gtest.h>

namespace quil {
namespace {

using test::FakeListHeader;

class ListColumnsFixture : public test::FreshDatabase {
protected:
    void SetUp() override {
        FreshDatabase::SetUp();
        if (Stopped())
            return;
        // Only the view is loaded here; each test lays it out itself, so a test can reshape
        // header_ first.
        ASSERT_TRUE(LoadView(session_, 1, view_));
    }

    ViewSettings view_;
    FakeListHeader header_;
};
using ListColumnsTest = test::OnEachEngine<ListColumnsFixture>;

TEST_P(ListColumnsTest, TheDefaultViewShowsItsColumnsInTheStoredOrder) {
    // A list left with more columns by an earlier layout.
    header_ = FakeListHeader::WithWidths(std::vector<int>(20, 50));
    SetupListColumns(view_, header_);

    // The 20 columns left by the earlier layout are cut to the view's 18.
    ASSERT_EQ(header_.ColumnCount(), 18);
    EXPECT_EQ(header_.DisplayedCaptions(),
              QStringList({"Id", "Status", "Subject", "To", "From", "Priority", "Severity",
                           "Component", "Fixed", "Opened", "Modified", "Closed", "Details", "Read",
                           "vFound", "vFixed", "Found", "Description"}));
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(header_.columns[std::size_t(i)].caption, view_.columns[std::size_t(i)].Name);
    // Comments is hidden in the default view, so the list gives it width 0 while the view keeps
    // 400 (checked below).
    EXPECT_EQ(header_.Width(column::Comments), 0) << "a hidden column has no width";
    EXPECT_EQ(header_.Width(column::Description), 400);

    // Reading back an untouched layout finds no difference, so it returns false and leaves the
    // view unmodified.
    EXPECT_FALSE(ReadBackListColumns(view_, header_)) << "the list shows what the view holds";
    EXPECT_FALSE(view_.modified);
    EXPECT_EQ(view_.columns[column::Comments].Width, 400) << "the hidden width is kept";
}

struct ReadBackCase {
    std::string name;
    std::function<void(FakeListHeader&)> change;
    std::function<void(const ViewSettings&)> check;
    bool settles = true; // a list with fewer columns than the view always differs from it
    friend void PrintTo(const ReadBackCase& c, std::ostream* out) { *out << c.name; }
};

class ReadBackTest : public test::OnEachEngineWith<ListColumnsFixture, ReadBackCase> {};

// The first read back copies the change and reports it. The second shows whether the copy settled,
// which means nothing new is found once the view matches the list.
TEST_P(ReadBackTest, AChangeInTheListIsCopiedAndMarksTheViewModified) {
    SetupListColumns(view_, header_);
    TheCase().change(header_);
    EXPECT_TRUE(ReadBackListColumns(view_, header_));
    EXPECT_TRUE(view_.modified);
    TheCase().check(view_);
    EXPECT_EQ(ReadBackListColumns(view_, header_), !TheCase().settles);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ReadBackTest,
    ::testing::Combine(
        test::BothEngines(),
        ::testing::Values(
            ReadBackCase{"WidthDragged", [](FakeListHeader& h) { h.columns[2].width = 310; },
                         [](const ViewSettings& v) {
                             // A drag to 310 is copied as it is, and the column stays visible.
                             EXPECT_EQ(v.columns[2].Width, 310);
                             EXPECT_FALSE(v.columns[2].Invisible);
                         }},
            ReadBackCase{"DraggedToZeroHides", [](FakeListHeader& h) { h.columns[3].width = 0; },
                         [](const ViewSettings& v) {
                             // A width of 0 hides the column, but the view keeps its former width
                             // of 100 so that showing it again can restore it.
                             EXPECT_TRUE(v.columns[3].Invisible);
                             EXPECT_EQ(v.columns[3].Width, 100);
                         }},
            ReadBackCase{"HiddenColumnWidened", [](FakeListHeader& h) { h.columns[14].width = 55; },
                         [](const ViewSettings& v) {
                             // Column 14, hidden in the default view, becomes visible once it has
                             // a width (55).
                             EXPECT_FALSE(v.columns[14].Invisible);
                             EXPECT_EQ(v.columns[14].Width, 55);
                         }},
            ReadBackCase{"HeadersReordered",
                         [](FakeListHeader& h) { std::swap(h.order[0], h.order[16]); },
                         [](const ViewSettings& v) {
                             // Swapping display slots 0 and 16 shows up as ColumnOrder 8 for
                             // column 0 and ColumnOrder 0 for column 16.
                             EXPECT_EQ(v.columns[0].ColumnOrder, 8);
                             EXPECT_EQ(v.columns[16].ColumnOrder, 0);
                         }},
            ReadBackCase{"FewerListColumns", [](FakeListHeader& h) { h.TruncateColumns(16); },
                         [](const ViewSettings& v) {
                             // The view keeps all 18 columns, but the two the list no longer has
                             // become hidden.
                             ASSERT_EQ(v.columns.size(), 18u);
                             EXPECT_FALSE(v.columns[15].Invisible);
                             EXPECT_TRUE(v.columns[16].Invisible);
                             EXPECT_TRUE(v.columns[17].Invisible);
                         },
                         false})),
    test::EngineAndCaseName{});

// An empty view gives the header the built-in layout: ten columns in natural order, with an "_Id_"
// caption and fixed widths. Reading back then fills the view with ten columns whose ColumnId and
// ColumnOrder equal their index.
TEST_P(ListColumnsTest, AnEmptyViewGetsTheBuiltInLayoutWhichReadsBackAsColumns) {
    header_ = FakeListHeader::WithWidths(std::vector<int>(18, 50));
    ViewSettings empty;
    SetupListColumns(empty, header_);

    QStringList shown;
    for (const FakeListHeader::Column& c : header_.columns)
        shown << QStringLiteral("%1 %2").arg(c.caption).arg(c.width);
    const QStringList fallback = {"_Id_ 80",   "Status 100",   "Subject 250",  "To 100",
                                  "From 100",  "Priority 150", "Severity 150", "Component 190",
                                  "Found 100", "Fixed 100"};
    EXPECT_EQ(shown, fallback);
    EXPECT_EQ(header_.order, std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    EXPECT_TRUE(ReadBackListColumns(empty, header_));
    EXPECT_TRUE(empty.modified);
    ASSERT_EQ(empty.columns.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        const ViewColumn& c = empty.columns[std::size_t(i)];
        EXPECT_EQ(QStringLiteral("%1 %2").arg(c.Name).arg(c.Width), fallback[i]);
        EXPECT_EQ(c.ColumnId, i);
        EXPECT_EQ(c.ColumnOrder, i);
    }
}

TEST_P(ListColumnsTest, ALayoutWithAnImpossibleOrderIsShownInNaturalOrder) {
    view_.columns[4].ColumnOrder = 0; // column 0 twice, column 4 nowhere
    SetupListColumns(view_, header_);
    // With column 0 given twice and column 4 missing, the order cannot be used, so each slot shows
    // its own column and order[i] equals i.
    EXPECT_EQ(header_.order[4], 4);
    EXPECT_EQ(header_.order[16], 16);
}

TEST_P(ListColumnsTest, ThePopupListsEveryColumnCheckedWhenVisible) {
    SetupListColumns(view_, header_);
    // To is dragged to 0 only after layout, so it is hidden in the list but not yet in the view.
    header_.columns[column::To].width = 0;
    const std::vector<ColumnsMenuItem> items = ColumnsPopupItems(view_, header_);
    ASSERT_EQ(items.size(), 18u);
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Item ids follow cmd::FirstColumn one per column, so item i has id FirstColumn + i.
        EXPECT_EQ(Number(items[i].id), Number(cmd::FirstColumn) + int(i));
        EXPECT_EQ(items[i].text, view_.columns[i].Name);
        // Only To, just dragged shut, and Comments, hidden by the view, are unchecked. This shows
        // the popup reads the list back before it builds the items.
        EXPECT_EQ(items[i].checked,
                  i != std::size_t(column::To) && i != std::size_t(column::Comments))
            << i;
    }
    EXPECT_TRUE(view_.modified) << "the popup reads the dragged width back first";
}

struct ToggleCase {
    std::string name;
    int position;
    int storedWidth; // -1: as the default view stores it
    int widthShown;  // in the list afterwards
    int widthKept;   // in the view afterwards
    friend void PrintTo(const ToggleCase& c, std::ostream* out) { *out << c.name; }
};

class ToggleColumnTest : public test::OnEachEngineWith<ListColumnsFixture, ToggleCase> {};

TEST_P(ToggleColumnTest, ShowsOrHidesTheColumnAndRebuildsTheList) {
    const ToggleCase& c = TheCase();
    ViewColumn& column = view_.columns[std::size_t(c.position)];
    // The width is set before layout so that the list starts from it.
    if (c.storedWidth >= 0)
        column.Width = c.storedWidth;
    SetupListColumns(view_, header_);
    // Visibility is taken from the list and not from the view, because a hidden column keeps a
    // nonzero width in the view.
    const bool wasVisible = header_.Width(c.position) != 0;

    // Hiding Subject shows 0 but keeps 250 in the view. Showing Comments brings back its 400. A
    // column stored with width 0 comes back at 20, and that width is kept too. The list is rebuilt
    // with all 18 columns each time.
    EXPECT_TRUE(ToggleColumn(view_, header_, c.position));
    EXPECT_EQ(column.Invisible, wasVisible);
    EXPECT_EQ(header_.Width(c.position), c.widthShown);
    EXPECT_EQ(column.Width, c.widthKept);
    EXPECT_TRUE(view_.modified);
    EXPECT_EQ(header_.ColumnCount(), 18);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, ToggleColumnTest,
    ::testing::Combine(
        test::BothEngines(),
        ::testing::Values(ToggleCase{"HiddenColumnReturnsWithItsWidth", column::Comments, -1, 400,
                                     400},
                          ToggleCase{"ColumnWithoutWidthGetsTwenty", column::FixedBuild, 0, 20, 20},
                          ToggleCase{"VisibleColumnIsHidden", column::Subject, -1, 0, 250})),
    test::EngineAndCaseName{});

struct IndicatorCase {
    std::string name;
    std::function<void(ViewSettings&)> sort;
    bool engineSortsLongTexts;
    int column; // -1: no column is marked
    bool descending;
    friend void PrintTo(const IndicatorCase& c, std::ostream* out) { *out << c.name; }
};

class SortIndicatorTest : public test::OnEachEngineWith<ListColumnsFixture, IndicatorCase> {};

// The indicator goes to the first key that can be sorted. Empty slots (-1), columns past the table
// (kColumnCount), and Description when the engine cannot sort long texts are all skipped. Unlike
// BuildOrderBy, it never shows the long-text hint.
TEST_P(SortIndicatorTest, MarksTheKeyTheListIsSortedByFirst) {
    const IndicatorCase& c = TheCase();
    SetupListColumns(view_, header_);
    c.sort(view_);
    ShowSortIndicator(view_, header_, c.engineSortsLongTexts);
    EXPECT_EQ(header_.sortColumn, c.column);
    // A direction is checked only when some column is marked.
    if (c.column >= 0) {
        EXPECT_EQ(header_.sortDescending, c.descending);
    }
    EXPECT_TRUE(prompt_.Asks(test::ScriptedPrompt::Kind::Hint).empty())
        << "the marking never shows the hint about long texts";
}

INSTANTIATE_TEST_SUITE_P(Keys, SortIndicatorTest,
                         ::testing::Combine(
                             test::BothEngines(),
                             ::testing::Values(
                                 IndicatorCase{"TheDefaultViewById", [](ViewSettings&) {}, true,
                                               column::DefectID, false},
                                 IndicatorCase{
                                     "AHeaderClickAscending",
                                     [](ViewSettings& v) { HeaderClickSort(v, column::Status); },
                                     true, column::Status, false},
                                 IndicatorCase{"ASecondClickDescending",
                                               [](ViewSettings& v) {
                                                   // Clicking the same header twice turns its key
                                                   // descending.
                                                   HeaderClickSort(v, column::Subject);
                                                   HeaderClickSort(v, column::Subject);
                                               },
                                               true, column::Subject, true},
                                 IndicatorCase{"NoKeysMarkNothing",
                                               [](ViewSettings& v) { v.sortKeys.clear(); },
                                               true, -1, false},
                                 IndicatorCase{"EmptySlotsAndUnknownColumnsAreSkipped",
                                               [](ViewSettings& v) {
                                                   // -1 is an empty slot and kColumnCount lies past the
                                                   // last column, so Closed is the first usable key.
                                                   v.sortKeys = {test::Key(-1),
                                                                 test::Key(kColumnCount),
                                                                 test::Key(column::Closed, true)};
                                               },
                                               true, column::Closed, true},
                                 IndicatorCase{"ALongTextTheEngineCannotSortIsSkipped",
                                               [](ViewSettings& v) {
                                                   v.sortKeys = {test::Key(column::Description),
                                                                 test::Key(column::DefectID, true)};
                                               },
                                               false, column::DefectID, true},
                                 IndicatorCase{"ALongTextTheEngineSortsIsMarked",
                                               [](ViewSettings& v) {
                                                   v.sortKeys = {test::Key(column::Description),
                                                                 test::Key(column::DefectID, true)};
                                               },
                                               true, column::Description, false})),
                         test::EngineAndCaseName{});

TEST_P(ListColumnsTest, ToggleOfAColumnTheViewLacksChangesNothing) {
    SetupListColumns(view_, header_);
    const std::vector<FakeListHeader::Column> before = header_.columns;
    // Position 18 is one past the view's 18 columns, so the toggle refuses and leaves both the
    // view and the list untouched.
    EXPECT_FALSE(ToggleColumn(view_, header_, 18));
    EXPECT_FALSE(view_.modified);
    ASSERT_EQ(header_.columns.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(header_.columns[i].width, before[i].width);
}

struct FitCase {
    std::string name;
    int width;    // as the view shows it; 0 hidden
    int contents; // what the caption and the rows need
    int fitted;   // in the list and the view afterwards
    friend void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }
};

class FitColumnsTest : public ::testing::TestWithParam<FitCase> {};

// A layout nobody arranged cuts dates and names: the columns grow to their contents, the
// view is not marked modified for it, and nothing the user would miss is lost.
TEST_P(FitColumnsTest, AColumnGrowsToItsContentsWithinALimit) {
    // A hidden column still needs a stored width, so 60 is used and the test can check that
    // fitting leaves it alone.
    const FitCase& c = GetParam();
    ViewSettings view;
    view.viewId = 1;
    ViewColumn column;
    column.Name = QStringLiteral("Opened");
    column.Width = c.width > 0 ? c.width : 60;
    column.Invisible = c.width == 0;
    view.columns = {column};
    FakeListHeader header;
    SetupListColumns(view, header);
    // Content widths are set after layout, as the measured needs of caption and rows.
    header.contentWidths = {c.contents};

    // Traced cases: 60 needing 131 grows to 131; 250 needing 90 stays 250, because fitting never
    // shrinks; 250 needing 2000 stops at 320; 400 stays 400, because the limit does not cut a
    // wider column; a hidden column stays 0 and the view keeps 60.
    FitColumnsToContents(view, header);
    EXPECT_EQ(header.Width(0), c.fitted);
    EXPECT_EQ(view.columns[0].Width, c.width > 0 ? c.fitted : 60);
    EXPECT_EQ(header.columns[0].caption, QStringLiteral("Opened"));
    // Fitting writes the new widths into the view as well, so reading back finds no difference and
    // the view stays unmodified.
    EXPECT_FALSE(ReadBackListColumns(view, header)) << "the fitted widths are the view's own";
    EXPECT_FALSE(view.modified);
}

INSTANTIATE_TEST_SUITE_P(Widths, FitColumnsTest,
                         ::testing::Values(FitCase{"ACutColumnGrows", 60, 131, 131},
                                           FitCase{"AWideColumnKeepsItsWidth", 250, 90, 250},
                                           FitCase{"ALongTextStopsAtTheLimit", 250, 2000, 320},
                                           FitCase{"AColumnWiderThanTheLimitStays", 400, 2000, 400},
                                           FitCase{"AHiddenColumnStaysHidden", 0, 131, 0}),
                         [](const auto& fitCase) { return fitCase.param.name; });

INSTANTIATE_TEST_SUITE_P(Engines, ListColumnsTest, test::BothEngines(), test::EngineName);

} // namespace
} // namespace quil
