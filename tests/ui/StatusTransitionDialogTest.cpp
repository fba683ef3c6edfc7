/*
 * Tests the status-transition dialog against lookup lists read from two newly built databases, one
 * for each built-in workflow resource. A suite-wide setup builds both lists once. Each test
 * constructs the dialog over one of them with a starting status id and a prompt, shows it, and
 * drives the status list, the show-all check box, the comment field and the buttons with simulated
 * mouse and key input. The assertions read back list rows, the description label, button states,
 * the dialog result, CurrentStatus and Comment. A scripted prompt answers and records any message
 * box the dialog raises. Every helper finds child widgets by object name, so renaming those
 * objects in the dialog breaks these lookups.
 */
#include "ui/defect/StatusTransitionDialog.h"
#include "ModalDriver.h"
#include "base/Check.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "defects/LookupLists.h"
#include "storage/DbFiles.h"
#include "storage/DbSession.h"
#include "storage/SchemaSetup.h"
#include "storage/Workflow.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompt.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace quil {
namespace {

// Resource ids passed through NewDatabaseLists to LoadWorkflowResource; the status ids and row
// texts the tests expect come from the workflow each one loads.
constexpr int kStandardWorkflow = 230;
constexpr int kSimpleWorkflow = 233;

// The lookup lists of a new database with a built-in workflow.
LookupLists NewDatabaseLists(int workflowResource) {
    // The folder and the database file inside it are deleted when this function returns, so the
    // lists must be read completely before then. Because the session is declared later, it is
    // destroyed before the folder.
    QTemporaryDir folder;
    const QString path = folder.filePath("workflow.quil");
    LookupLists lists;
    // A failure while creating or initializing the database returns empty lists, and SetUp then
    // fails every test on its assertions.
    if (db::CreateDatabaseFile(path) != hr::Ok ||
        !InitializeDatabase(path, [workflowResource](db::Session& session) {
            return LoadWorkflowResource(workflowResource, session);
        }))
        return lists;
    db::Session session;
    if (session.Open(path) == hr::Ok)
        ReadLookupLists(lists, [&]() -> db::Session& { return session; });
    return lists;
}

QListWidget* List(QWidget* dialog) {
    return dialog->findChild<QListWidget*>("statusList");
}

QLineEdit* CommentField(QWidget* dialog) {
    return dialog->findChild<QLineEdit*>("comment");
}

QPushButton* Button(QWidget* dialog, const char* name) {
    return dialog->findChild<QPushButton*>(name);
}

QString Description(QWidget* dialog) {
    return dialog->findChild<QLabel*>("description")->text();
}

QStringList Texts(QListWidget* list) {
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// Returns -1 when no row has exactly this text; when several rows match, the first one wins.
int RowOf(QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? -1 : list->row(found.first());
}

void ClickRow(QListWidget* list, int row) {
    // The click lands on the centre of the item's visual rectangle inside the viewport, so the
    // dialog must be shown and exposed first. That is why every test waits for
    // qWaitForWindowExposed.
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// As the mouse does it: the first click selects the row, the second is the double-click.
void DoubleClickRow(QListWidget* list, int row) {
    ClickRow(list, row);
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

void ToggleShowAll(QWidget* dialog) {
    dialog->findChild<QCheckBox*>("showAll")->click();
}

QString StatusName(const LookupLists& lists, qint32 id) {
    const StatusEntry* status = FindStatus(lists, id);
    return status ? status->name : QString();
}

// The dialog over the lookup lists of two new databases, one for each built-in workflow.
class StatusTransitionDialogTest : public ::testing::Test {
protected:
    // Runs once before the first test. All tests share these lists, so a test that changes them
    // works on a copy.
    static void SetUpTestSuite() {
        standard_ = NewDatabaseLists(kStandardWorkflow);
        simple_ = NewDatabaseLists(kSimpleWorkflow);
    }
    // Empty lists mean that building a database failed; checking here reports that failure in each
    // test instead of as a crash in a widget lookup.
    void SetUp() override {
        ASSERT_TRUE(!standard_.statuses.empty() && !standard_.transitions.empty());
        ASSERT_FALSE(simple_.transitions.empty());
    }

    static LookupLists standard_;
    static LookupLists simple_;
};

LookupLists StatusTransitionDialogTest::standard_;
LookupLists StatusTransitionDialogTest::simple_;

TEST_F(StatusTransitionDialogTest, ShowsTheWorkflowStepsOfOpen) {
    CStatusTransitionDialog dialog(standard_, 2, Prompt());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    EXPECT_EQ(dialog.windowTitle(), QString("Status transition"));
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("new status:"));
    EXPECT_TRUE(labels.contains("Description:"));
    EXPECT_TRUE(labels.contains("Comment:"));
    auto* showAll = dialog.findChild<QCheckBox*>("showAll");
    EXPECT_EQ(showAll->text(), QString("show &all"));
    EXPECT_FALSE(showAll->isChecked());
    EXPECT_TRUE(Button(&dialog, "ok")->isDefault());
    EXPECT_EQ(Button(&dialog, "cancel")->text(), QString("Cancel"));

    QListWidget* list = List(&dialog);
    // From status 2 the list shows the workflow's steps, then an empty separator row, then entries
    // ending in " *". The descriptions checked below tie rows to ids: row 0 "in progress" is
    // status 3, and row 3 "rejected *" is status 7.
    ASSERT_EQ(Texts(list), (QStringList{"in progress", "fixed", "", "rejected *", "obsolete *",
                                        "merged *", "new *"}));
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(Button(&dialog, "ok")->isEnabled());
    EXPECT_EQ(Description(&dialog), FindStatus(standard_, 3)->description);
    EXPECT_FALSE(Description(&dialog).isEmpty());

    ClickRow(list, 3);
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_EQ(Description(&dialog), FindStatus(standard_, 7)->description);
    EXPECT_TRUE(Button(&dialog, "ok")->isEnabled());
}

TEST_F(StatusTransitionDialogTest, ASeparatorCannotBeChosen) {
    test::ScriptedPrompt prompt;
    CStatusTransitionDialog dialog(standard_, 2, prompt);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QListWidget* list = List(&dialog);

    // Row 2 is the empty separator: selecting it disables OK and clears the description.
    ClickRow(list, 2);
    EXPECT_FALSE(Button(&dialog, "ok")->isEnabled());
    EXPECT_EQ(Description(&dialog), QString());

    // Neither a double-click on the separator nor Return in the comment field closes the dialog or
    // raises a prompt. The result stays Rejected and the status stays 2.
    DoubleClickRow(list, 2);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    QTest::keyClick(CommentField(&dialog), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.CurrentStatus(), 2);
    EXPECT_TRUE(prompt.Log().empty());

    // A double-click on a step that can be taken acts as OK.
    DoubleClickRow(list, 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    // Row 1, "fixed", is status 4.
    EXPECT_EQ(dialog.CurrentStatus(), 4);
}

// The simple workflow offers no step from status 1, so the list starts empty and OK starts
// disabled. Show all fills the list with every status in lookup-list order and selects the current
// status, "new".
TEST_F(StatusTransitionDialogTest, ShowAllOffersEveryStatus) {
    CStatusTransitionDialog dialog(simple_, 1, Prompt());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QListWidget* list = List(&dialog);
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(Button(&dialog, "ok")->isEnabled());
    EXPECT_EQ(Description(&dialog), QString());

    ToggleShowAll(&dialog);
    ASSERT_EQ(list->count(), int(simple_.statuses.size()));
    for (int row = 0; row < list->count(); ++row)
        EXPECT_EQ(list->item(row)->text(), simple_.statuses[size_t(row)].name) << row;
    ASSERT_TRUE(list->currentItem());
    EXPECT_EQ(list->currentItem()->text(), QString("new"));
    EXPECT_TRUE(list->currentItem()->isSelected());
    EXPECT_TRUE(Button(&dialog, "ok")->isEnabled());
    EXPECT_EQ(Description(&dialog), FindStatus(simple_, 1)->description);

    // Back to the workflow's (empty) choice.
    ToggleShowAll(&dialog);
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(Button(&dialog, "ok")->isEnabled());
}

// Choosing "rejected *" (status 7) with the two-word comment "not valid" raises a Yes/No question
// asking for at least 3 words. Answering Yes keeps the dialog open at status 2, with the comment
// focused and its text selected. Answering No accepts status 7 with the short comment.
TEST_F(StatusTransitionDialogTest, TooFewWordsAskFirst) {
    test::ScriptedPrompt prompt;
    CStatusTransitionDialog dialog(standard_, 2, prompt);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QListWidget* list = List(&dialog);
    ClickRow(list, RowOf(list, "rejected *"));
    QTest::keyClicks(CommentField(&dialog), "not valid");

    prompt.AnswerMessage(answer::Yes);
    QTest::mouseClick(Button(&dialog, "ok"), Qt::LeftButton);
    ASSERT_EQ(prompt.MessageTexts(), QStringList{FormatMessage(msg::TooFewCommentWords, 3)});
    EXPECT_TRUE(prompt.MessageTexts().first().contains("at least 3 words"));
    EXPECT_EQ(prompt.Log().back().style & mb::ButtonMask, mb::YesNo);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.CurrentStatus(), 2);
    EXPECT_EQ(dialog.focusWidget(), CommentField(&dialog));
    EXPECT_EQ(CommentField(&dialog)->selectedText(), QString("not valid"));

    prompt.AnswerMessage(answer::No);
    QTest::keyClick(CommentField(&dialog), Qt::Key_Return);
    EXPECT_EQ(prompt.MessageTexts().size(), 2);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(dialog.CurrentStatus(), 7);
    EXPECT_EQ(dialog.Comment(), QString("not valid"));
}

// current is the starting status id, showAll says whether the box is ticked first, chosen is the
// status id to select, and comment is the text typed before OK.
struct AcceptCase {
    std::string name;
    qint32 current;
    bool showAll;
    qint32 chosen;
    const char* comment;
};

class StatusTransitionAcceptTest : public StatusTransitionDialogTest,
                                   public ::testing::WithParamInterface<AcceptCase> {};

TEST_P(StatusTransitionAcceptTest, EnoughWordsOrShowAllAcceptAtOnce) {
    const AcceptCase& c = GetParam();
    const QString comment = QString::fromUtf8(c.comment);
    test::ScriptedPrompt prompt;
    CStatusTransitionDialog dialog(standard_, c.current, prompt);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QListWidget* list = List(&dialog);
    if (c.showAll)
        ToggleShowAll(&dialog);
    // With show all on, rows carry plain status names. In workflow mode the test appends " *" only
    // for status 7, so chosen 7 gives "rejected *" and chosen 3 gives "in progress".
    const QString text = StatusName(standard_, c.chosen) +
                         (c.showAll || c.chosen != 7 ? QString() : QStringLiteral(" *"));
    const int row = RowOf(list, text);
    ASSERT_GE(row, 0) << text.toStdString();
    ClickRow(list, row);
    QTest::keyClicks(CommentField(&dialog), comment);
    QTest::mouseClick(Button(&dialog, "ok"), Qt::LeftButton);
    // No prompt appears in any case: three words are enough for status 7, status 3 asks for none,
    // and with show all on both status 10 and the current status 2 are accepted with little or no
    // comment.
    EXPECT_TRUE(prompt.Log().empty());
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(dialog.CurrentStatus(), c.chosen);
    EXPECT_EQ(dialog.Comment(), comment);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, StatusTransitionAcceptTest,
    ::testing::Values(AcceptCase{"ThreeWords", 2, false, 7, "not a real defect"},
                      AcceptCase{"NoWordsNeeded", 2, false, 3, ""},
                      AcceptCase{"ShowAllOutsideTheWorkflow", 2, true, 10, ""},
                      AcceptCase{"ShowAllTheSameStatusAgain", 2, true, 2, "x"}),
    test::CaseName{});

// Cancel after selecting a step keeps status 2 and returns an empty comment.
TEST_F(StatusTransitionDialogTest, CancelKeepsTheStatus) {
    CStatusTransitionDialog dialog(standard_, 2, Prompt());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ClickRow(List(&dialog), 1);
    QTest::mouseClick(Button(&dialog, "cancel"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    EXPECT_EQ(dialog.CurrentStatus(), 2);
    EXPECT_EQ(dialog.Comment(), QString());
}

// The lists can be reloaded while the dialog is open (the refresh runs in its loop); a step
// that is gone by OK is a failure that leaves the dialog and travels on from exec.
TEST_F(StatusTransitionDialogTest, AVanishedStepFailsAfterTheDialog) {
    // A copy, so clearing its transitions does not change standard_ for the other tests. The test
    // relies on the dialog seeing the cleared list when OK is clicked.
    LookupLists lists = standard_;
    CStatusTransitionDialog dialog(lists, 2, Prompt());
    // The callback runs once the dialog is modal inside exec; it removes every transition and then
    // clicks OK. watch has to stay alive until exec returns.
    const auto watch = test::WhenModal<CStatusTransitionDialog>([&](CStatusTransitionDialog* d) {
        lists.transitions.clear();
        QTest::mouseClick(Button(d, "ok"), Qt::LeftButton);
    });
    QString failure;
    // The invariant failure raised by OK escapes from exec. The dialog is closed by then and the
    // status is still 2.
    try {
        dialog.exec();
    } catch (const check::invariant_violated& error) {
        failure = QString::fromLatin1(error.what());
    }
    EXPECT_EQ(failure, QString("cannot find status transition that the user selected"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.CurrentStatus(), 2);
}

} // namespace
} // namespace quil
