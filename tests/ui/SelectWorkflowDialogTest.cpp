/*
 * Tests the workflow selection dialog, first by showing it directly and checking its texts, radio
 * buttons and buttons. A parameterised suite then opens it through QtUserPrompt::SelectWorkflow,
 * as database creation does, with a handler given to test::WhenModal that drives the dialog. Each
 * case may click one radio button first and then ends the dialog with the OK button, Return,
 * Escape or close(). It then checks the workflow index the prompt returns.
 */
#include "ui/dialogs/SelectWorkflowDialog.h"
#include "ModalDriver.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"
#include "ui/dialogs/QtUserPrompt.h"
#include "workstation/LocalSettings.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace quil {
namespace {

// Finds a child by object name and type; the result is null when no such child exists, so callers
// that dereference it rely on the name being right.
template <typename T> T* Child(QWidget* dialog, const char* name) {
    return dialog->findChild<T*>(QLatin1String(name));
}

TEST(SelectWorkflowDialogTest, ShowsItsControls) {
    CSelectWorkflowDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select workflow"));
    auto* standard = Child<QRadioButton>(&dialog, "standardWorkflow");
    auto* simple = Child<QRadioButton>(&dialog, "simpleWorkflow");
    auto* imported = Child<QRadioButton>(&dialog, "importWorkflow");
    ASSERT_TRUE(standard && simple && imported);
    EXPECT_EQ(standard->text(), QStringLiteral("Standard workflow for medium and large sized teams "
                                               "with separate hotline and/or test department"));
    EXPECT_EQ(simple->text(), QStringLiteral("Simple workflow for small teams without separate "
                                             "hotline and test department"));
    EXPECT_EQ(imported->text(), QStringLiteral("import your own workflow"));
    EXPECT_TRUE(standard->isChecked());
    EXPECT_TRUE(standard->isEnabled() && simple->isEnabled());
    EXPECT_FALSE(imported->isEnabled());
    EXPECT_EQ(
        Child<QLabel>(&dialog, "introText")->text(),
        QStringLiteral("Select the workflow you want to use. The workflow helps you select "
                       "the right status of a defect. You can change your selection later at "
                       "any time you like."));
    EXPECT_TRUE(Child<QPushButton>(&dialog, "okButton")->isDefault());
    EXPECT_FALSE(Child<QPushButton>(&dialog, "cancelButton")->isVisible());
    auto* help = Child<QPushButton>(&dialog, "helpButton");
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->text(), QStringLiteral("&Help"));
    // The spy counts helpRequested emissions: one click must emit once and leave the dialog open,
    // so Help never ends it.
    QSignalSpy helpAsked(&dialog, &CSelectWorkflowDialog::helpRequested);
    help->click();
    EXPECT_EQ(helpAsked.count(), 1);
    EXPECT_TRUE(dialog.isVisible());
}

// Ok and Enter both accept, since the OK button is the default one; Escape and Close end the
// dialog without it.
enum class End { Ok, Enter, Escape, Close };

// initial is the index passed to SelectWorkflow and expected the index it must return; index 0 is
// the standard workflow and 1 the simple one.
struct ChoiceCase {
    std::string name;
    int initial;
    const char* pick; // radio button to click first, or empty
    End end;
    int expected;
};

class SelectWorkflowChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

// Through the prompt, as the database creation asks.
TEST_P(SelectWorkflowChoiceTest, OnlyOkReadsTheChoice) {
    const ChoiceCase& c = GetParam();
    QtUserPrompt prompt(TheLocalSettings());
    const auto watch = test::WhenModal<CSelectWorkflowDialog>([&](CSelectWorkflowDialog* dialog) {
        // Dereferencing pick tests for an empty string, which the cases use to leave the initial
        // selection as it is.
        if (*c.pick)
            QTest::mouseClick(Child<QRadioButton>(dialog, c.pick), Qt::LeftButton);
        switch (c.end) {
        case End::Ok:
            QTest::mouseClick(Child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
            break;
        case End::Enter:
            QTest::keyClick(dialog, Qt::Key_Return);
            break;
        case End::Escape:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        case End::Close:
            dialog->close();
            break;
        }
    });
    // EscapeKeepsStandard clicks simple but ends with Escape, so the initial 0 comes back: only an
    // accepted dialog changes the answer.
    EXPECT_EQ(prompt.SelectWorkflow(c.initial), c.expected);
}

// ImportCannotBeChosen clicks the disabled import button, which takes no click, so OK returns the
// initial 0.
INSTANTIATE_TEST_SUITE_P(
    Endings, SelectWorkflowChoiceTest,
    ::testing::Values(ChoiceCase{"OkStandard", 0, "", End::Ok, 0},
                      ChoiceCase{"OkSimple", 0, "simpleWorkflow", End::Ok, 1},
                      ChoiceCase{"EnterSimple", 0, "simpleWorkflow", End::Enter, 1},
                      ChoiceCase{"EscapeKeepsStandard", 0, "simpleWorkflow", End::Escape, 0},
                      ChoiceCase{"CloseKeepsStandard", 0, "simpleWorkflow", End::Close, 0},
                      ChoiceCase{"StartsAtSimple", 1, "", End::Ok, 1},
                      ChoiceCase{"ImportCannotBeChosen", 0, "importWorkflow", End::Ok, 0}),
    test::CaseName{});

} // namespace
} // namespace quil
