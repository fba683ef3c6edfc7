/*
 * Drives the organize-filter dialog with real mouse and key events against a newly built database,
 * and checks both the widgets and the Filter table after each step. The fixture opens a session on
 * the new file and wraps it in a SessionProvider. It builds a FilterOrganizer for user kAnna over
 * it and shows the dialog with a pick-list defect. Each test clicks rows and buttons while
 * ScriptedPrompt answers the dialog's questions, each answer queued with AnswerMessage before the
 * click that asks. Stored reads rows back as text, so storage is compared directly.
 */
#include "ui/dialogs/OrganizeFilterDialog.h"
#include "base/CommandIds.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/UserPrompt.h"
#include "support/SchemaSupport.h"
#include "support/ScriptedPrompt.h"
#include "support/SessionProvider.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace quil {
namespace {

using test::ScriptedPrompt;

// User id the organizer works for. A private copy stores it in UserId, as the trailing 1001 in the
// copy expectation shows, while public rows store 0.
constexpr qint32 kAnna = 1001;

// A fresh database with its six public filters, shown to Anna with a defect of component 7.
class OrganizeFilterDialogTest : public ::testing::Test {
protected:
    // The session must be open before the dialog is built, because the organizer reaches the
    // database through provider_. Waiting for exposure makes visualItemRect give on-screen
    // positions for the clicks. A failed ASSERT here ends the test before its body runs.
    void SetUp() override {
        ASSERT_EQ(session_.Open(test::BuildNewDatabase(folder_, "team.quil", prompt_)), hr::Ok);
        dialog_ =
            std::make_unique<COrganizeFilterDialog>(organizer_, PickListDefect{1002, 7, 3, 4});
        dialog_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
        rows_ = dialog_->findChild<QTreeWidget*>("filters");
        ASSERT_NE(rows_, nullptr);
    }
    // Finds the row by its exact name in the first column and clicks the centre of its rectangle
    // on the viewport, so the dialog gets the events of a user click. Exactly one match is
    // required. A failed ASSERT returns from this helper only, so the test carries on.
    void ClickRow(const QString& name) {
        const QList<QTreeWidgetItem*> found = rows_->findItems(name, Qt::MatchExactly, 0);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        QTest::mouseClick(rows_->viewport(), Qt::LeftButton, {},
                          rows_->visualItemRect(found[0]).center());
        QCoreApplication::processEvents(); // the row change is queued
    }
    // Uses EXPECT rather than ASSERT because gtest's ASSERT cannot appear in a function that
    // returns a value. On a miss the caller receives nullptr.
    template <typename Widget> Widget* Child(const char* name) {
        auto* found = dialog_->findChild<Widget*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QStringList Column(int column) const {
        QStringList texts;
        for (int i = 0; i < rows_->topLevelItemCount(); ++i)
            texts << rows_->topLevelItem(i)->text(column);
        return texts;
    }
    // The condition is appended after WHERE as given. Rows come back as name|text|user, for
    // example unread|lastread=0|0 for the public unread filter.
    QStringList Stored(const char* where) {
        return test::Rows(session_,
                          QStringLiteral("SELECT Filtername, Filtertext, UserId FROM Filter "
                                         "WHERE ") +
                              QLatin1String(where));
    }

    // Members are built in declaration order: provider_ needs session_, and organizer_ needs
    // provider_. dialog_, declared after them, is destroyed first.
    test::TestFolder folder_;
    ScriptedPrompt prompt_;
    db::Session session_;
    test::SessionProvider provider_{session_};
    FilterOrganizer organizer_{provider_, kAnna};
    std::unique_ptr<COrganizeFilterDialog> dialog_;
    QTreeWidget* rows_ = nullptr;
};

// The name column takes the viewport width less 35, so a 400-pixel viewport gives 365. Rows are in
// name order, and header clicks cannot resort them.
TEST_F(OrganizeFilterDialogTest, ShowsTheFiltersSortedWithTheThreeColumns) {
    EXPECT_EQ(dialog_->windowTitle(), "Organize Filters");
    EXPECT_EQ(rows_->headerItem()->text(0), MessageText(msg::NameColumn));
    EXPECT_EQ(rows_->headerItem()->text(1), MessageText(msg::PrivateColumn));
    EXPECT_EQ(rows_->headerItem()->text(2), MessageText(msg::FilterColumn));
    EXPECT_EQ(rows_->columnWidth(1), 30);
    EXPECT_EQ(rows_->columnWidth(2), 250);
    EXPECT_EQ(rows_->columnWidth(0), rows_->viewport()->width() - 35);
    EXPECT_FALSE(rows_->header()->sectionsClickable());
    EXPECT_EQ(Column(0), QStringList({"default", "my drafts", "my templates", "new defects",
                                      "unfinished defects", "unread"}));
    // The first row is the default filter: shown and copied, not changed.
    EXPECT_EQ(Child<QLineEdit>("name")->text(), "default");
    for (const char* control : {"name", "private", "delete", "save", "columns"})
        EXPECT_FALSE(Child<QWidget>(control)->isEnabled()) << control;
    EXPECT_TRUE(Child<QPlainTextEdit>("filterText")->isReadOnly());
    EXPECT_TRUE(Child<QPushButton>("copy")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>("exit")->isDefault());
}

// Edit a row, leave it, copy, make private, delete, and Escape: each as a user clicks it.
TEST_F(OrganizeFilterDialogTest, ClicksThroughEditCopyPrivateDeleteAndEscape) {
    ClickRow("unread");
    ASSERT_TRUE(Child<QLineEdit>("name")->isEnabled());
    auto* text = Child<QPlainTextEdit>("filterText");
    text->moveCursor(QTextCursor::End);
    // Appends to the end of lastread=0. InsertPick then puts componentid=7 at the cursor, giving
    // lastread=0 AND componentid=7.
    QTest::keyClicks(text, " AND ");
    dialog_->InsertPick(cmd::PickSameComponent);
    ClickRow("new defects"); // leaving the row saves it
    EXPECT_EQ(Stored("Filtername='unread'"),
              QStringList({"unread|lastread=0 AND componentid=7|0"}));
    EXPECT_EQ(rows_->findItems("unread", Qt::MatchExactly)[0]->text(2),
              "lastread=0 AND componentid=7");

    // A copy of the fields as shown, private, unsaved edits included.
    QTest::keyClicks(Child<QLineEdit>("name"), " 2");
    // Copy takes the name as typed, new defects 2, prefixes a star and stores it under 1001. The
    // star sorts it to the top of the list.
    Child<QPushButton>("copy")->click();
    EXPECT_EQ(Stored("Filtername='*new defects 2'"),
              QStringList({"*new defects 2|status='new'|1001"}));
    EXPECT_EQ(Column(0).first(), "*new defects 2");
    EXPECT_EQ(Column(1).first(), "*");
    EXPECT_EQ(Stored("Filtername='new defects'").size(), 1) << "the source stays as stored";

    // Making a public filter private asks; No restores the row's values.
    ClickRow("my drafts");
    // Checking private on a public filter asks on save, so the No answer is queued before save is
    // clicked.
    Child<QCheckBox>("private")->click();
    prompt_.AnswerMessage(answer::No);
    Child<QPushButton>("save")->click();
    EXPECT_EQ(prompt_.MessageTexts().back(), MessageText(msg::MakeFilterPrivate));
    EXPECT_FALSE(Child<QCheckBox>("private")->isChecked());
    EXPECT_EQ(Stored("Filtername='my drafts'").first().section('|', 2), "0");

    // Delete asks message 115 and selects the first row.
    prompt_.AnswerMessage(answer::Yes);
    // With Yes queued, the row goes from both storage and list, and the first row becomes current.
    Child<QPushButton>("delete")->click();
    EXPECT_TRUE(Stored("Filtername='my drafts'").isEmpty());
    EXPECT_EQ(rows_->currentItem(), rows_->topLevelItem(0));
    EXPECT_FALSE(Column(0).contains("my drafts"));

    // Escape leaves without saving the fields.
    ClickRow("unread");
    Child<QLineEdit>("name")->setFocus();
    QTest::keyClicks(Child<QLineEdit>("name"), " lost");
    QTest::keyClick(dialog_.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog_->isVisible());
    // The LIKE pattern would also match a stored "unread lost", so checking the first name shows
    // nothing was written.
    EXPECT_EQ(Stored("Filtername LIKE 'unread%'").first().section('|', 0, 0), "unread");
}

// The database refuses to run this text. Exit reports the syntax error and stays open with the row
// current and the typed text kept, while storage still holds lastread=0.
TEST_F(OrganizeFilterDialogTest, ARefusedTextKeepsTheRowAndExitStaysOpen) {
    ClickRow("unread");
    auto* text = Child<QPlainTextEdit>("filterText");
    text->selectAll();
    QTest::keyClicks(text, "lastread=0; DELETE FROM Filter");
    prompt_.AnswerMessage(answer::Ok);
    Child<QPushButton>("exit")->click();
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_TRUE(prompt_.MessageTexts().back().contains("syntax error"));
    EXPECT_EQ(rows_->currentItem()->text(0), "unread");
    EXPECT_EQ(text->toPlainText(), "lastread=0; DELETE FROM Filter");
    EXPECT_EQ(Stored("Filtername='unread'"), QStringList({"unread|lastread=0|0"}));

    // Leaving the row asks again, so a second Ok is queued. The click leaves unread current.
    prompt_.AnswerMessage(answer::Ok);
    ClickRow("new defects");
    EXPECT_EQ(rows_->currentItem()->text(0), "unread") << "the row cannot be left either";
}

// A filter deleted by another workstation: the contract message, and the dialog goes on.
TEST_F(OrganizeFilterDialogTest, AFilterDeletedElsewhereIsReportedAndTheDialogGoesOn) {
    ClickRow("unread");
    QTest::keyClicks(Child<QLineEdit>("name"), " 2");
    // A second session on the same file deletes the row while the dialog still lists it.
    db::Session other;
    ASSERT_EQ(other.Open(session_.Path()), hr::Ok);
    ASSERT_EQ(other.Execute("DELETE FROM Filter WHERE Filtername='unread'"), hr::Ok);
    prompt_.AnswerMessage(answer::Ok);
    // Saving the renamed row raises one message naming both the failure and the operation. The
    // list then drops unread, and the dialog stays usable.
    Child<QPushButton>("save")->click();
    EXPECT_TRUE(prompt_.MessageTexts().back().contains("filter was deleted from the database"));
    EXPECT_TRUE(prompt_.MessageTexts().back().contains("Saving filter data"));
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_FALSE(Column(0).contains("unread"));
    ClickRow("new defects");
    QTest::keyClicks(Child<QLineEdit>("name"), "!");
    Child<QPushButton>("exit")->click();
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(Stored("Filtername='new defects!'").size(), 1);
}

// Each of the three buttons has a tooltip and opens its menu at its bottom-left corner in global
// coordinates. PickMenu(i) follows button order.
TEST_F(OrganizeFilterDialogTest, PickListsSitBelowTheirButtonsAndSayWhatTheyInsert) {
    ClickRow("unread");
    const char* buttons[] = {"columns", "operators", "keywords"};
    for (int i = 0; i < 3; ++i) {
        auto* button = Child<QPushButton>(buttons[i]);
        EXPECT_FALSE(button->toolTip().isEmpty()) << buttons[i];
        button->click();
        QMenu* menu = dialog_->PickMenu(i);
        ASSERT_TRUE(menu->isVisible()) << buttons[i];
        EXPECT_EQ(menu->pos(), button->mapToGlobal(button->rect().bottomLeft()));
        menu->hide();
    }
    QStringList keywords;
    // Each keyword action's tooltip holds the text it inserts. The third gives componentid=7 from
    // the defect passed in SetUp.
    for (QAction* action : dialog_->PickMenu(2)->actions())
        keywords << action->text() + "=" + action->toolTip();
    EXPECT_EQ(keywords.first(), "logged in=@loggedInId");
    EXPECT_EQ(keywords.at(2), "same component=componentid=7");
    // Choosing an item inserts at the cursor.
    auto* text = Child<QPlainTextEdit>("filterText");
    text->moveCursor(QTextCursor::Start);
    // The fourth column entry, To, is a submenu whose second action inserts [To].eMail at the
    // start. The not-equal pick follows at the cursor, before the old text.
    QAction* toColumns = dialog_->PickMenu(0)->actions().at(3);
    ASSERT_EQ(toColumns->text(), "To");
    toColumns->menu()->actions().at(1)->trigger();
    dialog_->InsertPick(cmd::PickNotEqual);
    EXPECT_EQ(text->toPlainText(), "[To].eMail<>lastread=0");
}

} // namespace
} // namespace quil
