/*
 * Checks that NewDefectRecord builds a new defect from an optional template, the current user, the
 * workflow's transitions and the current date. Each case varies the template's addressee and
 * whether a workflow exists. It then checks the subject, status, author, addressee and reset
 * bookkeeping fields.
 */
#include "defects/NewDefect.h"

#include "defects/LookupLists.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace quil {
namespace {

constexpr qint32 kUser = 7;
// The current date as a day number, handed to NewDefectRecord directly.
constexpr double kNow = 46000.5;

// Sets the id, dates, closed date and history to values a new defect must not keep, so any copying
// shows up.
DefectRecord Template(qint32 toId) {
    DefectRecord record;
    record.Defect_ID = 12;
    record.Subject = "Crash on start";
    record.Description = "Steps: ...";
    record.StatusID = 0;
    record.FromID = 3;
    record.ToID = toId;
    record.Opened = record.Modified = record.lastread = 45000.0;
    record.Closed = 45001.0;
    record.History = "old line\n";
    return record;
}

// Gives two transitions whose first entry starts with firstStatus, or none when the optional is
// empty. The cases expect that value as the new status, and status 1 without transitions.
LookupLists WorkflowStartingAt(std::optional<qint32> firstStatus) {
    LookupLists lookups;
    if (firstStatus)
        lookups.transitions = {{*firstStatus, 5, 1, 0}, {5, 10, 2, 0}};
    return lookups;
}

struct NewDefectCase {
    const char* name;
    std::optional<qint32> templateTo; // no template when the optional is empty
    std::optional<qint32> firstStatus;
    QString subject;
    qint32 status;
    qint32 to;
};

class NewDefectTest : public ::testing::TestWithParam<NewDefectCase> {};

TEST_P(NewDefectTest, StartsFromTheTemplateInTheFirstStatusFromTheUserOpenedNow) {
    const NewDefectCase& c = GetParam();
    // With no template the optional stays empty and a null pointer is passed.
    const std::optional<DefectRecord> templateRecord =
        c.templateTo ? std::optional(Template(*c.templateTo)) : std::nullopt;
    const DefectRecord fresh = NewDefectRecord(templateRecord ? &*templateRecord : nullptr, kUser,
                                               WorkflowStartingAt(c.firstStatus), kNow);

    EXPECT_EQ(fresh.Subject, c.subject);
    EXPECT_EQ(fresh.StatusID, c.status);
    EXPECT_EQ(fresh.FromID, kUser);
    // A template naming addressee 0 falls back to the user (7); addressee 4 is kept.
    EXPECT_EQ(fresh.ToID, c.to);
    // The insert gives the id; the template's own id is never written.
    EXPECT_EQ(fresh.Defect_ID, 0);
    EXPECT_EQ(fresh.State(DefectField::Defect_ID), FieldState::Ignore);
    EXPECT_EQ(fresh.Opened, kNow);
    EXPECT_EQ(fresh.Modified, kNow);
    EXPECT_EQ(fresh.lastread, kNow);
    EXPECT_EQ(fresh.State(DefectField::Opened), FieldState::Present);
    EXPECT_EQ(fresh.State(DefectField::Modified), FieldState::Present);
    EXPECT_EQ(fresh.Closed, DefectRecord::EmptyDate);
    EXPECT_TRUE(fresh.History.isEmpty());
    // The description is compared only when a template exists to copy it from.
    if (templateRecord) {
        EXPECT_EQ(fresh.Description, templateRecord->Description);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewDefectTest,
    ::testing::Values(NewDefectCase{"BlankInAWorkflow", std::nullopt, 2, "new defect", 2, kUser},
                      NewDefectCase{"BlankWithoutTransitions", std::nullopt, std::nullopt,
                                    "new defect", 1, kUser},
                      NewDefectCase{"TemplateNamingNobody", 0, 2, "Crash on start", 2, kUser},
                      NewDefectCase{"TemplateNamingAnAddressee", 4, 2, "Crash on start", 2, 4}),
    test::CaseName());

} // namespace
} // namespace quil
