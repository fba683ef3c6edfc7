// The list query selects what the list shows and nothing more, on each engine: a description,
// details or history no shown column needs is not read, while the sort, the filter and the
// quick search still reach every field.
#include "defects/ListQuery.h"
#include "filters_views/DefectColumnTable.h"
#include "filters_views/ViewSettings.h"
#include "storage/DbQuery.h"
#include "storage/DbSession.h"
#include "support/EngineDatabase.h"
#include "support/QtPrinters.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <optional>

namespace quil {
namespace {

class ListQueryFixture : public ::testing::Test, public test::OnEngine {
protected:
    // Skips when the engine's server is unavailable, then builds a fresh database in folder_ and
    // fills it with one stakeholder and three defects. The database is an optional so that it is
    // constructed only after the skip check.
    void SetUp() override {
        QUILLON_SKIP_WITHOUT_SERVER(TheEngine());
        database_.emplace(TheEngine(), folder_);
        ASSERT_EQ(session_.Open(database_->Address()), hr::Ok);
        ASSERT_EQ(session_.Execute("INSERT INTO stakeholder (stakeholder_id, email, loginname) "
                                   "VALUES (1, 'anna@team', 'anna')"),
                  hr::Ok);
        // Each defect's long texts sort differently from its subject.
        const char* const defects[][4] = {
            {"a", "mid of the alphabet", "the needle is in these details", "opened"},
            {"b", "zeta: a needle in the description", "nothing", "opened, haystack"},
            {"c", "alpha", "zulu", "opened"},
        };
        // The four texts are bound in order to subject, description, comments and history. Every
        // defect is from and to stakeholder 1, so the list for logged-in user 1 sees all three.
        for (const auto& d : defects)
            ASSERT_EQ(session_.Execute("INSERT INTO defectlist (statusid, subject, description, "
                                       "comments, history, toid, fromid, opened, lastread) "
                                       "VALUES (1, ?, ?, ?, ?, 1, 1, 46000, 46001)",
                                       {d[0], d[1], d[2], d[3]}),
                      hr::Ok);
    }

    // Only the logged-in user and the shown columns are set; sort, filter and search keep their
    // defaults, so the query returns every row.
    static ListConditions Showing(const std::vector<int>& columns) {
        ListConditions conditions;
        conditions.loggedInId = 1;
        conditions.fields = ListFields(columns);
        return conditions;
    }

    // The list query's rows: the subject of each (when selected) and the columns' names.
    struct Result {
        QStringList columns;
        QStringList subjects;
    };
    // Builds the query the way the list builds it and opens it. It records the lowercased column
    // names, then reads every row, taking the subject from its position in where.fields. That
    // lookup relies on the field order matching the select list, which the select test checks.
    // When the subject is not selected, each row contributes "?".
    Result Run(const ListConditions& conditions) {
        const ListWhere where = BuildListQuery(conditions, true);
        db::Query query;
        Result result;
        HRESULT moved = query.Open(session_, where.text, where.params, where.Options());
        EXPECT_EQ(moved, hr::Ok) << where.text.toStdString();
        for (int column = 0; column < query.ColumnCount(); ++column)
            result.columns << query.ColumnName(column).toLower();
        // IndexOf gives a negative index when the subject is not among the selected fields.
        const int subject = where.fields.IndexOf(DefectField::Subject);
        // If Open failed, Succeeded stops the loop before MoveNext. The failure then also fails
        // the EndOfRowset expectation below.
        while (Succeeded(moved) && (moved = query.MoveNext()) == hr::Ok)
            result.subjects << QString::fromUtf8(subject < 0 ? "?" : query.Utf8(subject));
        EXPECT_EQ(moved, hr::EndOfRowset);
        return result;
    }

    // Members are destroyed in reverse order: session_ closes first, then database_, and folder_
    // goes last.
    test::TestFolder folder_;
    std::optional<test::EngineDatabase> database_;
    db::Session session_;
};

// One selection case: the column ids to show and the column names the query must select.
struct SelectCase {
    std::string name;
    std::vector<int> shown;
    QStringList selected; // in the order of the select list
    // Gives gtest the case name to print instead of the struct's bytes.
    friend void PrintTo(const SelectCase& c, std::ostream* out) { *out << c.name; }
};

class ListQuerySelectTest : public test::OnEachEngineWith<ListQueryFixture, SelectCase> {};

// Checks that the select list is exactly the expected names. It also checks that, for every defect
// field, ListFields reports the same position as the select list, or -1 in both when the field is
// absent. With no filter, all three defects are still returned.
TEST_P(ListQuerySelectTest, SelectsTheIdTheReadMarkAndTheShownColumnsOnly) {
    const SelectCase& c = TheCase();
    const Result result = Run(Showing(c.shown));
    EXPECT_EQ(result.columns, c.selected);
    const ListFields fields(c.shown);
    for (int field = 0; field < kDefectFieldCount; ++field) {
        const int at = fields.IndexOf(DefectField(field));
        const QString name = DefectColumnNames()[field].toLower();
        EXPECT_EQ(at, c.selected.indexOf(name)) << name.toStdString();
    }
    EXPECT_EQ(result.subjects.size(), 3);
}

// Returns every column id from 0 to kColumnCount-1 except the hidden ones. An empty list yields
// all columns; a repeated hidden id changes nothing.
std::vector<int> AllBut(std::initializer_list<int> hidden) {
    std::vector<int> shown;
    for (int column = 0; column < kColumnCount; ++column)
        if (std::find(hidden.begin(), hidden.end(), column) == hidden.end())
            shown.push_back(column);
    return shown;
}

// defect_id and lastread are selected even when nothing is shown, and each appears once when its
// own column is shown too. Comments is selected only when its column is shown. History never is,
// even with every column shown.
INSTANTIATE_TEST_SUITE_P(
    Columns, ListQuerySelectTest,
    ::testing::Combine(
        test::BothEngines(),
        ::testing::Values(
            SelectCase{"NothingShown", {}, {"defect_id", "lastread"}},
            SelectCase{"SubjectAndStatus",
                       {column::Subject, column::Status},
                       {"defect_id", "statusid", "subject", "lastread"}},
            SelectCase{"DetailsAlone", {column::Comments}, {"defect_id", "comments", "lastread"}},
            SelectCase{"DefaultViewWithoutDetails",
                       AllBut({column::Comments}),
                       {"defect_id", "closed", "componentid", "description", "fixedbuild",
                        "foundbuild", "fromid", "modified", "opened", "priorityid", "severityid",
                        "statusid", "subject", "toid", "lastread", "foundversion", "fixedversion"}},
            SelectCase{"NoLongTexts",
                       AllBut({column::Description, column::Comments}),
                       {"defect_id", "closed", "componentid", "fixedbuild", "foundbuild", "fromid",
                        "modified", "opened", "priorityid", "severityid", "statusid", "subject",
                        "toid", "lastread", "foundversion", "fixedversion"}},
            SelectCase{"EveryColumnButNeverTheHistory",
                       AllBut({}),
                       {"defect_id", "closed", "comments", "componentid", "description",
                        "fixedbuild", "foundbuild", "fromid", "modified", "opened", "priorityid",
                        "severityid", "statusid", "subject", "toid", "lastread", "foundversion",
                        "fixedversion"}})),
    test::EngineAndCaseName{});

// Conditions for the hidden-field test; the subjects are expected in the order the query returns
// them.
struct HiddenCase {
    std::string name;
    std::vector<SortKey> sortKeys;
    const char* filter; // null for none
    const char* search; // null for none
    QStringList subjects;
    friend void PrintTo(const HiddenCase& c, std::ostream* out) { *out << c.name; }
};

class ListQueryHiddenTest : public test::OnEachEngineWith<ListQueryFixture, HiddenCase> {};

// The list shows the subject alone; its sort, filter and search work on texts it never reads.
TEST_P(ListQueryHiddenTest, SortFilterAndSearchReachFieldsNotSelected) {
    const HiddenCase& c = TheCase();
    // The list shows only the id and the subject, so description and comments must stay out of the
    // select list.
    ListConditions conditions = Showing({column::DefectID, column::Subject});
    ViewSettings view;
    view.sortKeys = c.sortKeys;
    // The sort is built from view settings, in the form the list uses.
    conditions.orderBy = BuildOrderBy(view, true);
    if (c.filter) {
        // A filter counts only with filterApplies set as well as the text.
        conditions.filterApplies = true;
        conditions.filterText = QString::fromUtf8(c.filter);
    }
    if (c.search)
        conditions.searchWords = QString::fromUtf8(c.search).split(' ');
    const Result result = Run(conditions);
    EXPECT_FALSE(result.columns.contains("description"));
    EXPECT_FALSE(result.columns.contains("comments"));
    EXPECT_EQ(result.subjects, c.subjects);
}

// Worked cases. Description ascending gives alpha (c), mid (a), zeta (b). Comments descending
// gives zulu (c), "the needle" (a), nothing (b). The filter matches b by its description and c by
// its comments, then sorts by subject descending. "needle details" matches only a, because b lacks
// "details". "needle haystack" matches only b, finding haystack in its history.
INSTANTIATE_TEST_SUITE_P(
    Conditions, ListQueryHiddenTest,
    ::testing::Combine(test::BothEngines(),
                       ::testing::Values(HiddenCase{"SortedByDescription",
                                                    {{column::Description, false}},
                                                    nullptr,
                                                    nullptr,
                                                    {"c", "a", "b"}},
                                         HiddenCase{"SortedByDetailsDescending",
                                                    {{column::Comments, true}},
                                                    nullptr,
                                                    nullptr,
                                                    {"c", "a", "b"}},
                                         HiddenCase{
                                             "FilteredOnDescription",
                                             {{column::Subject, true}},
                                             "description LIKE '%needle%' OR comments LIKE 'zulu'",
                                             nullptr,
                                             {"c", "b"}},
                                         HiddenCase{"SearchedInDetails",
                                                    {{column::Subject, false}},
                                                    nullptr,
                                                    "needle details",
                                                    {"a"}},
                                         HiddenCase{"SearchedInDescriptionAndHistory",
                                                    {{column::Subject, false}},
                                                    nullptr,
                                                    "needle haystack",
                                                    {"b"}})),
    test::EngineAndCaseName{});

} // namespace
} // namespace quil
