/*
 * Tests of the status choices offered for a defect, the status descriptions and the count of
 * comment words a status step asks for. Each check runs against the lookup lists of new file
 * databases built with the standard or the simple workflow. Standard() and Simple() each build
 * their lists once in a function-local static on first use and share them read-only; tests that
 * change the transitions work on a copy. In a choice list, a status id of -1 marks a line that
 * cannot be chosen, such as the empty separator or a step to a status the lists do not have.
 */
#include "organizers/StatusChoices.h"

#include "base/Check.h"
#include "defects/SpecialStatuses.h"
#include "storage/DbSession.h"
#include "support/CaseName.h"
#include "support/SchemaSupport.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace quil::test {
namespace {

// Workflow choices passed to BuildNewDatabase; the cases below show the steps each one yields.
constexpr int kStandard = 0;
constexpr int kSimple = 1;

// The lookup lists of a new database with one of the built-in workflows. File only: each
// workflow is chosen when its database is created, and the tests' server databases all come
// from one template; the lists are read from a server in the document's tests.
LookupLists NewDatabaseLists(int workflowChoice) {
    TestFolder folder;
    ScriptedPrompt prompt;
    const QString path = BuildNewDatabase(folder, "workflow.quil", prompt, workflowChoice);
    db::Session session;
    EXPECT_EQ(session.Open(path), hr::Ok);
    LookupLists lists;
    // The lists are read through a callback that returns the session, which stays open until this
    // function returns.
    ReadLookupLists(lists, [&]() -> db::Session& { return session; });
    return lists;
}

// Built on the first call, so each workflow's database is created only once per test run, however
// many tests use it.
const LookupLists& Standard() {
    static const LookupLists lists = NewDatabaseLists(kStandard);
    return lists;
}

const LookupLists& Simple() {
    static const LookupLists lists = NewDatabaseLists(kSimple);
    return lists;
}

QStringList Texts(const StatusChoices& choices) {
    QStringList texts;
    for (const StatusChoice& choice : choices.entries)
        texts << choice.text;
    return texts;
}

std::vector<qint32> Data(const StatusChoices& choices) {
    std::vector<qint32> data;
    for (const StatusChoice& choice : choices.entries)
        data.push_back(choice.status);
    return data;
}

// current is the status the defect has now; texts and data are the expected choice lines and
// status ids, in parallel.
struct WorkflowCase {
    std::string name;
    int workflow;
    qint32 current;
    QStringList texts;
    std::vector<qint32> data;
};

class WorkflowChoicesTest : public ::testing::TestWithParam<WorkflowCase> {};

TEST_P(WorkflowChoicesTest, OffersTheStepsFromTheCurrentStatusInOrder) {
    const WorkflowCase& c = GetParam();
    const StatusChoices choices =
        BuildStatusChoices(c.workflow == kStandard ? Standard() : Simple(), c.current, false);
    EXPECT_EQ(Texts(choices), c.texts);
    EXPECT_EQ(Data(choices), c.data);
    // The first line is selected whenever anything is offered; an empty list selects -1.
    EXPECT_EQ(choices.selected, c.texts.isEmpty() ? -1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    BuiltIn, WorkflowChoicesTest,
    ::testing::Values(
        WorkflowCase{"standard_open",
                     kStandard,
                     2,
                     {"in progress", "fixed", "", "rejected *", "obsolete *", "merged *", "new *"},
                     {3, 4, -1, 7, 8, 9, 1}},
        WorkflowCase{"standard_closed", kStandard, status::Closed, {"reopened *"}, {11}},
        WorkflowCase{"standard_draft", kStandard, status::Draft, {"new", "open"}, {1, 2}},
        WorkflowCase{"standard_unknown_status", kStandard, 42, {}, {}},
        WorkflowCase{"simple_open",
                     kSimple,
                     2,
                     {"fixed", "tested", "released", "", "rejected *", "obsolete *", "merged *"},
                     {4, 5, 6, -1, 7, 8, 9}},
        WorkflowCase{"simple_new", kSimple, 1, {}, {}},
        WorkflowCase{"simple_in_progress", kSimple, 3, {}, {}}),
    CaseName());

TEST(StatusChoicesTest, ShowAllOffersEveryStatusWithTheCurrentOneSelected) {
    const LookupLists& lists = Simple();
    // Show-all lists every status in the order the lists hold them, with the current one selected.
    ASSERT_GE(lists.statuses.size(), 13u);
    QStringList names;
    std::vector<qint32> ids;
    for (const StatusEntry& status : lists.statuses) {
        names << status.name;
        ids.push_back(status.id);
    }
    for (const qint32 current : {1, status::Closed, status::Draft}) {
        const StatusChoices choices = BuildStatusChoices(lists, current, true);
        EXPECT_EQ(Texts(choices), names);
        EXPECT_EQ(Data(choices), ids);
        ASSERT_GE(choices.selected, 0);
        EXPECT_EQ(choices.entries[size_t(choices.selected)].status, current);
    }
    EXPECT_EQ(BuildStatusChoices(lists, 1, true).entries[0].text, "new");
    EXPECT_EQ(BuildStatusChoices(lists, 42, true).selected, 0) << "unknown: the first line";
    // With no statuses at all nothing can be selected.
    EXPECT_EQ(BuildStatusChoices(LookupLists{}, 1, true).selected, -1);
}

TEST(StatusChoicesTest, AStepToAMissingStatusCannotBeChosenButKeepsItsMark) {
    LookupLists lists = Standard();
    // 77 and 78 are not statuses of the lists; the mark appears on the lines whose fourth field,
    // the word count, is nonzero, and every missing target gets id -1.
    lists.transitions = {{2, 77, 0, 0}, {2, 78, 1, 3}, {2, -1, 2, 2}, {2, 4, 3, 0}};
    const StatusChoices choices = BuildStatusChoices(lists, 2, false);
    EXPECT_EQ(Texts(choices), (QStringList{"", " *", " *", "fixed"}));
    EXPECT_EQ(Data(choices), (std::vector<qint32>{-1, -1, -1, 4}));
    EXPECT_EQ(choices.selected, 0) << "the first line, even when it cannot be chosen";
}

TEST(StatusChoicesTest, DescribesTheStatusOfALine) {
    const LookupLists& lists = Standard();
    EXPECT_EQ(StatusChoiceDescription(lists, 3), "A fix for this defect is in the works.");
    // kNoStatusChoice and an unknown status both give an empty description.
    EXPECT_EQ(StatusChoiceDescription(lists, kNoStatusChoice), "");
    EXPECT_EQ(StatusChoiceDescription(lists, 77), "");
}

struct WordsCase {
    std::string name;
    qint32 from;
    qint32 to;
    QString comment;
    int missing;
};

class MissingWordsTest : public ::testing::TestWithParam<WordsCase> {};

TEST_P(MissingWordsTest, AsksForTheRequiredCountWhenTheCommentIsShort) {
    const WordsCase& c = GetParam();
    // The expected values show the required count itself, not the shortfall, when the comment is
    // too short.
    EXPECT_EQ(MissingCommentWords(Standard(), c.from, c.to, c.comment), c.missing);
}

INSTANTIATE_TEST_SUITE_P(
    Standard, MissingWordsTest,
    ::testing::Values(WordsCase{"no_words_needed", 2, 3, "", 0},
                      WordsCase{"two_words_for_three", 2, 7, "not valid", 3},
                      WordsCase{"one_letter_words_do_not_count", 2, 7, "a b c", 3},
                      WordsCase{"three_words_are_enough", 2, 7, "not a real defect", 0},
                      WordsCase{"more_words_are_enough", 10, 11, "it came back on Friday", 0},
                      WordsCase{"lines_are_one_word", 10, 11, "it\ncame\nback", 3}),
    CaseName());

TEST(StatusChoicesTest, TheFirstMatchingStepDecides) {
    LookupLists lists = Standard();
    lists.transitions.push_back({2, 3, 99, 5});
    // The appended duplicate of 2 to 3 is never reached; the workflow's own step, which needs no
    // words, matches first.
    EXPECT_EQ(MissingCommentWords(lists, 2, 3, ""), 0);
    lists.transitions.insert(lists.transitions.begin(), {2, 3, -1, 5});
    // Put in front, the new step decides: "ab cd" has two words, short of five, so 5 is returned.
    EXPECT_EQ(MissingCommentWords(lists, 2, 3, "ab cd"), 5);
}

TEST(StatusChoicesTest, AStepTheWorkflowLacksIsAnInvariantFailure) {
    // Open cannot go straight to closed, nor stay open.
    for (const qint32 to : {10, 2}) {
        try {
            // Standard has no step from 2 to 10 or from 2 to itself, so the lookup fails with an
            // invariant violation.
            MissingCommentWords(Standard(), 2, to, "some words here");
            ADD_FAILURE() << "no failure for 2 -> " << to;
        } catch (const check::invariant_violated& failure) {
            EXPECT_STREQ(failure.what(), "cannot find status transition that the user selected");
        }
    }
}

} // namespace
} // namespace quil::test
