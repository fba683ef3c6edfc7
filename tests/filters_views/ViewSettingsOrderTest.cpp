/*
 * Tests the two sort helpers. HeaderClickSort moves a clicked column's key to the front, flips its
 * direction if it already led, and otherwise starts it ascending, without dropping any key.
 * BuildOrderBy turns the view's keys into an ORDER BY clause of at most three sortable keys. It
 * skips empty slots and unknown columns, and it skips long texts when the engine cannot sort them;
 * in that case it shows one hint. The click tests load the default view, and the clause tests
 * build views of their own keys.
 */
#include "FreshDatabase.h"
#include "ViewTestSupport.h"
#include "base/MessageIds.h"
#include "filters_views/DefectColumnTable.h"
#include "filters_views/ViewSettings.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace quil {
namespace {

using test::Key;
using test::KeysOf;
using Kind = test::ScriptedPrompt::Kind;

class HeaderClickFixture : public test::FreshDatabase {
protected:
    void SetUp() override {
        FreshDatabase::SetUp();
        if (Stopped())
            return;
        ASSERT_TRUE(LoadView(session_, 1, view_));
    }
    QString OrderBy() { return BuildOrderBy(view_, true); }

    ViewSettings view_;
};
using HeaderClickTest = test::OnEachEngine<HeaderClickFixture>;

TEST_P(HeaderClickTest, ClicksSortAscendingThenDescendingThenAscending) {
    // The default view holds six keys (0, 1, 7, 2, 4, 3), and only the first three reach the
    // clause.
    EXPECT_EQ(OrderBy(), " ORDER BY Defect_ID, Status.sys_sortorder, Component.sys_sortorder");

    // Status (1) moves to the front, ascending, and the former first key follows it.
    HeaderClickSort(view_, column::Status);
    EXPECT_TRUE(view_.modified);
    EXPECT_EQ(OrderBy(), " ORDER BY Status.sys_sortorder, Defect_ID, Component.sys_sortorder");

    // A second click on the leading key flips it to DESC, and a third flips it back.
    HeaderClickSort(view_, column::Status);
    EXPECT_EQ(OrderBy(), " ORDER BY Status.sys_sortorder DESC, Defect_ID, Component.sys_sortorder");

    HeaderClickSort(view_, column::Status);
    EXPECT_EQ(OrderBy(), " ORDER BY Status.sys_sortorder, Defect_ID, Component.sys_sortorder");
    EXPECT_EQ(KeysOf(view_), QStringList({"1", "0", "7", "2", "4", "3"}))
        << "a click moves the key; it never drops the others";
}

TEST_P(HeaderClickTest, AnotherColumnStartsAscendingAndTheFormerKeyKeepsItsDirection) {
    HeaderClickSort(view_, column::Status);
    HeaderClickSort(view_, column::Status);
    // A different column leads ascending, and Status keeps its DESC one place behind.
    HeaderClickSort(view_, column::To);
    EXPECT_EQ(OrderBy(), " ORDER BY [To].sys_sortorder, Status.sys_sortorder DESC, Defect_ID");
    HeaderClickSort(view_, column::Opened);
    // Opened (11) was not among the keys, so the list grows to seven and keeps every former key
    // with its direction.
    EXPECT_EQ(KeysOf(view_), QStringList({"11", "3", "1 desc", "0", "7", "2", "4"}));
}

TEST_P(HeaderClickTest, TheFirstClickOnAColumnThatLeadsDescendingSortsAscending) {
    view_.sortKeys = {Key(column::Subject, true), Key(column::DefectID)};
    HeaderClickSort(view_, column::Subject);
    EXPECT_EQ(OrderBy(), " ORDER BY Subject, Defect_ID");
}

struct OrderCase {
    std::string name;
    std::vector<SortKey> keys;
    bool engineSortsLongTexts;
    QString expected;
    bool hintShown;
    friend void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }
};

// No database is needed, because BuildOrderBy reads only the keys of the view it is given.
class BuildOrderByTest : public test::SettingsFixture,
                         public ::testing::WithParamInterface<OrderCase> {
protected:
    test::ScriptedPrompt prompt_;
};

TEST_P(BuildOrderByTest, EmitsAtMostThreeSortableKeys) {
    const OrderCase& c = GetParam();
    // The hint is scripted only for the cases that expect it to be shown.
    if (c.hintShown)
        prompt_.AnswerHint({answer::Ok, false});
    ViewSettings view;
    view.sortKeys = c.keys;
    EXPECT_EQ(BuildOrderBy(view, c.engineSortsLongTexts), c.expected);

    const auto hints = prompt_.Asks(Kind::Hint);
    // Exactly one hint, even when more than one long text is skipped.
    ASSERT_EQ(hints.size(), c.hintShown ? 1u : 0u);
    if (c.hintShown) {
        EXPECT_EQ(hints[0].hint.messageId, msg::LongTextsNotSorted);
        EXPECT_TRUE(hints[0].hint.initiallyChecked);
        EXPECT_TRUE(hints[0].hint.secondButton.isEmpty()) << "an OK button only";
    }
}

// In SkippedKeysDoNotCountTowardsThree, both -1 slots and Comments (a long text without the
// capability, hence the hint) are skipped. Status, Subject and To fill the three places, and From
// is left out. A key past the table is ignored without a hint.
INSTANTIATE_TEST_SUITE_P(
    Keys, BuildOrderByTest,
    ::testing::Values(OrderCase{"NoKeys", {}, false, "", false},
                      OrderCase{"OneKey",
                                {Key(column::Severity, true)},
                                true,
                                " ORDER BY Severity.sys_sortorder DESC",
                                false},
                      OrderCase{"LongTextSkippedWithoutTheCapability",
                                {Key(column::Description), Key(column::DefectID)},
                                false,
                                " ORDER BY Defect_ID",
                                true},
                      OrderCase{"LongTextSortedWithTheCapability",
                                {Key(column::Description), Key(column::DefectID)},
                                true,
                                " ORDER BY Description, Defect_ID",
                                false},
                      OrderCase{"SkippedKeysDoNotCountTowardsThree",
                                {Key(-1), Key(column::Comments, true), Key(column::Status), Key(-1),
                                 Key(column::Subject), Key(column::To, true), Key(column::From)},
                                false,
                                " ORDER BY Status.sys_sortorder, Subject, [To].sys_sortorder DESC",
                                true},
                      OrderCase{"OneHintForBothLongTexts",
                                {Key(-1), Key(column::Description), Key(column::Comments)},
                                false,
                                "",
                                true},
                      OrderCase{"ColumnsNoListHasAreIgnored",
                                {Key(kColumnCount), Key(column::Closed, true)},
                                false,
                                " ORDER BY Closed DESC",
                                false}),
    test::CaseName{});

// The click tests run on both engines; the clause cases run once, with no engine.
INSTANTIATE_TEST_SUITE_P(Engines, HeaderClickTest, test::BothEngines(), test::EngineName);

} // namespace
} // namespace quil
