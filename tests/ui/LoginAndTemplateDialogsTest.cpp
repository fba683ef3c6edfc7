/*
 * Tests the login, first-user and template-selection dialogs, either built directly and inspected,
 * or opened through QtUserPrompt. In the second case, test::WhenModal installs a handler before
 * the prompt call, because that call blocks until the dialog ends. The handler types keys and
 * checks widgets while the dialog is modal, and the test then checks the answer the prompt
 * returns. Parameterized suites hold each key or pick with its expected answer, and test::CaseName
 * turns each case's name field into the test name.
 */
#include "ModalDriver.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"
#include "ui/defect/TemplateSelectionDialog.h"
#include "ui/dialogs/FirstUserDialog.h"
#include "ui/dialogs/LoginDialog.h"
#include "ui/dialogs/QtUserPrompt.h"
#include "workstation/LocalSettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace quil {
namespace {

// Index 0 is the "<add user...>" entry with id -1, and selected=2 preselects Tom Kruse, which the
// first test checks by its text.
LoginRequest TwoUsers() {
    LoginRequest request;
    request.entries = {{"<add user...>", -1}, {"Anna Berg", 1001}, {"Tom Kruse", 1002}};
    request.selected = 2;
    return request;
}

// Subjects are numbered from 1, so row i shows "template i+1"; with 12 subjects, row 11 reads
// "template 12".
QStringList Subjects(int count) {
    QStringList subjects;
    for (int i = 1; i <= count; ++i)
        subjects << QStringLiteral("template %1").arg(i);
    return subjects;
}

TEST(LoginDialogTest, ShowsTheEntriesWithTheirSelection) {
    CLoginDialog dialog(TwoUsers());
    auto* users = dialog.findChild<QComboBox*>("users");
    ASSERT_TRUE(users);
    EXPECT_EQ(users->count(), 3);
    EXPECT_EQ(users->currentText(), QString("Tom Kruse"));
    EXPECT_EQ(dialog.Selected(), 2);
    EXPECT_FALSE(dialog.findChild<QPushButton*>("administration")->isVisible());
}

// The pick is the combo index set before the key, accept chooses Return over Escape, and result
// and selected give the expected answer.
struct LoginCase {
    std::string name;
    int pick;
    bool accept;
    int result;
    int selected;
};

class LoginAnswerTest : public ::testing::TestWithParam<LoginCase> {};

TEST_P(LoginAnswerTest, AnswersWithTheSelectedEntry) {
    const LoginCase& c = GetParam();
    QtUserPrompt prompt(TheLocalSettings());
    const auto watch = test::WhenModal<CLoginDialog>([&](CLoginDialog* dialog) {
        dialog->findChild<QComboBox*>("users")->setCurrentIndex(c.pick);
        QTest::keyClick(dialog, c.accept ? Qt::Key_Return : Qt::Key_Escape);
    });
    // In the Escape case the answer is Cancel but still carries the picked index 1.
    const LoginAnswer answerGiven = prompt.LoginDialog(TwoUsers());
    EXPECT_EQ(answerGiven.result, c.result);
    EXPECT_EQ(answerGiven.selected, c.selected);
}

// OkWithAddUser shows that index 0, the add-user entry, is answered with Ok like any user.
INSTANTIATE_TEST_SUITE_P(Answers, LoginAnswerTest,
                         ::testing::Values(LoginCase{"OkWithAnna", 1, true, answer::Ok, 1},
                                           LoginCase{"OkWithAddUser", 0, true, answer::Ok, 0},
                                           LoginCase{"Escape", 1, false, answer::Cancel, 1}),
                         test::CaseName{});

// The form opens with the workstation's login name and the cursor where typing is still
// needed; OK waits until the entries can be stored and the form says what is missing. What
// was typed is the prompt's answer.
TEST(FirstUserDialogTest, OkWaitsForACompleteEntryAndAnswersWithIt) {
    QtUserPrompt prompt(TheLocalSettings());
    const auto watch = test::WhenModal<CFirstUserDialog>([](CFirstUserDialog* dialog) {
        auto* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        auto* email = dialog->findChild<QLineEdit*>("email");
        auto* problem = dialog->findChild<QLabel*>("problem");
        EXPECT_EQ(dialog->findChild<QLineEdit*>("loginName")->text(), "anna");
        auto* name = dialog->findChild<QLineEdit*>("name");
        EXPECT_EQ(dialog->focusWidget(), name);
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_TRUE(problem->text().contains("your name")) << problem->text().toStdString();
        QTest::keyClicks(name, "Anna Berg");
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_TRUE(problem->text().contains("e-mail")) << problem->text().toStdString();
        QTest::keyClicks(email, "anna@team");
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_TRUE(problem->text().isEmpty());
        QTest::keyClick(email, Qt::Key_Return);
    });
    // The prompt's input has an empty name and e-mail and the login "anna". Its field order, name
    // then login then e-mail, matches the expected FirstUser.
    EXPECT_EQ(prompt.FirstUserDialog({"", "anna", ""}),
              std::optional(FirstUser{"Anna Berg", "anna", "anna@team"}));

    // A complete entry ended with Escape still answers nullopt and not the prefilled data.
    const auto cancel = test::WhenModal<CFirstUserDialog>(
        [](CFirstUserDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_EQ(prompt.FirstUserDialog({"Anna Berg", "anna", "anna@team"}), std::nullopt);
}

// With 12 subjects, rows 0 to 8 carry the shortcuts 1 to 9 and row 9 carries 0. Rows from 10 on
// carry no shortcut. Column 1 holds the subject, and the initial choice of 11 is what Chosen()
// reports before any key.
TEST(TemplateSelectionDialogTest, RowsCarryTheirShortcuts) {
    CTemplateSelectionDialog dialog(Subjects(12), 11);
    auto* list = dialog.findChild<QTreeWidget*>("templates");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->topLevelItemCount(), 12);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QString("1"));
    EXPECT_EQ(list->topLevelItem(8)->text(0), QString("9"));
    EXPECT_EQ(list->topLevelItem(9)->text(0), QString("0"));
    EXPECT_EQ(list->topLevelItem(10)->text(0), QString());
    EXPECT_EQ(list->topLevelItem(11)->text(1), QString("template 12"));
    EXPECT_EQ(dialog.Chosen(), 11);
}

struct TemplateKeyCase {
    std::string name;
    int count;
    Qt::Key key;
    // The row the prompt answers is 0-based, so Digit4 expects 3.
    int expected; // -1: cancelled
};

class TemplateKeyTest : public ::testing::TestWithParam<TemplateKeyCase> {};

TEST_P(TemplateKeyTest, KeysChoose) {
    const TemplateKeyCase& c = GetParam();
    QtUserPrompt prompt(TheLocalSettings());
    const auto watch =
        test::WhenModal<CTemplateSelectionDialog>([&](CTemplateSelectionDialog* dialog) {
            auto* list = dialog->findChild<QTreeWidget*>("templates");
            // Escape goes to the dialog itself, and every other key goes to the template list.
            if (c.key == Qt::Key_Escape)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                QTest::keyClick(list, c.key);
            // A digit without its row leaves the dialog open: end it for the test.
            if (dialog->isVisible())
                dialog->reject();
        });
    // The initial row is 1, so Space and Return both answer 1 without moving the choice.
    const std::optional<int> chosen = prompt.SelectTemplate(Subjects(c.count), 1);
    EXPECT_EQ(chosen.value_or(-1), c.expected);
}

// Key 0 stands for row 9, so Digit0IsTheTenth needs at least 10 subjects and uses 12; Escape maps
// to -1 through value_or.
INSTANTIATE_TEST_SUITE_P(Keys, TemplateKeyTest,
                         ::testing::Values(TemplateKeyCase{"Digit4", 4, Qt::Key_4, 3},
                                           TemplateKeyCase{"Digit0IsTheTenth", 12, Qt::Key_0, 9},
                                           TemplateKeyCase{"SpaceKeepsTheInitialRow", 4,
                                                           Qt::Key_Space, 1},
                                           TemplateKeyCase{"Enter", 4, Qt::Key_Return, 1},
                                           TemplateKeyCase{"Escape", 4, Qt::Key_Escape, -1}),
                         test::CaseName{});

} // namespace
} // namespace quil
