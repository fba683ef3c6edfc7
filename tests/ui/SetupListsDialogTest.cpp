/*
 * Tests the dialog that edits the lookup lists of a freshly built database, with one tab page each
 * for users, components, priorities, severities and status. The fixture opens a session on a new
 * database, builds a LookupTableEditor over it through a SessionProvider, shows the dialog and
 * keeps its row tree. Helpers switch pages, click rows and buttons, find a column's edit field by
 * its field_ name, and read either the tree or the stored priorities in sort order. Tests act as a
 * user would and compare tree, fields and stored rows, checking when edits reach the database: on
 * moving to another row, Enter, Save and Close, but not on the close box.
 */
#include "ui/dialogs/SetupListsDialog.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "storage/ConnectionProvider.h"
#include "support/SchemaSupport.h"
#include "support/ScriptedPrompt.h"
#include "support/SessionProvider.h"
#include "ui/common/QuilApplication.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace quil {
namespace {

using test::ScriptedPrompt;

using test::SessionProvider;

// Index of the priorities tab; the tests use 0 for users, 1 for components, 3 for severities and 4
// for status.
constexpr int kPriorityPage = 2;

// A fresh database: the priorities are <unevaluated>, low, medium, high, critical.
class SetupListsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(session_.Open(test::BuildNewDatabase(folder_, "team.quil", prompt_)), hr::Ok);
        // The dialog works through editor_, which reaches the session through provider_; the
        // members are declared session_, provider_, editor_, so they are built in that order.
        dialog_ = std::make_unique<CSetupListsDialog>(editor_);
        dialog_->show();
        // Waits until the dialog is on screen so clicks at item rectangles land on the items.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
        rows_ = dialog_->findChild<QTreeWidget*>("rows");
        ASSERT_NE(rows_, nullptr);
    }

    void ShowPage(int page) {
        dialog_->findChild<QTabBar*>("pages")->setCurrentIndex(page);
        // The tab change must reach the editor at once; the assertion stops the test if the page
        // did not switch.
        ASSERT_EQ(dialog_->Editor().Page(), page);
    }
    void ClickEntry(int row) {
        QTreeWidgetItem* item = rows_->topLevelItem(row);
        ASSERT_NE(item, nullptr);
        // Clicks the centre of the item's rectangle in the viewport, as a user would, rather than
        // setting the selection in code.
        QTest::mouseClick(rows_->viewport(), Qt::LeftButton, {},
                          rows_->visualItemRect(item).center());
    }
    void Click(const char* button) {
        auto* found = dialog_->findChild<QPushButton*>(button);
        ASSERT_NE(found, nullptr) << button;
        // click() on a disabled button does nothing, so the enabled check keeps a silent no-op
        // from passing.
        ASSERT_TRUE(found->isEnabled()) << button;
        found->click();
    }
    QLineEdit* Field(const QString& column) {
        // Edit fields are named field_ plus the column name; a column with no field, such as
        // sys_sortorder, gives null.
        return dialog_->findChild<QLineEdit*>("field_" + column);
    }
    QStringList ListColumn(int column) const {
        QStringList texts;
        for (int i = 0; i < rows_->topLevelItemCount(); ++i)
            texts << rows_->topLevelItem(i)->text(column);
        return texts;
    }
    // Reads the stored priorities rather than the tree, in saved sort order.
    QStringList Priorities() {
        return test::Rows(session_, "SELECT priority FROM priority ORDER BY sys_sortorder");
    }

    test::TestFolder folder_;
    ScriptedPrompt prompt_;
    db::Session session_;
    SessionProvider provider_{session_};
    LookupTableEditor editor_{provider_};
    std::unique_ptr<CSetupListsDialog> dialog_;
    QTreeWidget* rows_ = nullptr;
};

TEST_F(SetupListsDialogTest, ShowsTheTablesColumnsAndControls) {
    EXPECT_EQ(dialog_->windowTitle(), "Setup lists");
    auto* pages = dialog_->findChild<QTabBar*>("pages");
    ASSERT_EQ(pages->count(), 5);
    // The pages whose letters the buttons "&Save" and "&Close" take show none.
    const QStringList texts{MessageText(msg::UsersTab), MessageText(msg::ComponentsTab).remove('&'),
                            MessageText(msg::PrioritiesTab),
                            MessageText(msg::SeveritiesTab).remove('&'),
                            MessageText(msg::StatusTab)};
    for (int page = 0; page < 5; ++page)
        EXPECT_EQ(pages->tabText(page), texts[page]);
    EXPECT_TRUE(dialog_->findChild<QPushButton*>("save")->isDefault());
    EXPECT_EQ(provider_.KeepOpenCount(), 1);

    ShowPage(kPriorityPage);
    EXPECT_EQ(ListColumn(1), QStringList({"<unevaluated>", "low", "medium", "high", "critical"}));
    // sys_sortorder is loaded as a hidden third column with no edit field; the id field is
    // read-only and the name takes at most 20 characters.
    EXPECT_EQ(rows_->headerItem()->text(2), "sys_sortorder");
    EXPECT_TRUE(rows_->isColumnHidden(2));
    EXPECT_FALSE(Field("priority_id")->isEnabled());
    EXPECT_EQ(Field("priority")->maxLength(), 20);
    EXPECT_EQ(Field("sys_sortorder"), nullptr);
    EXPECT_TRUE(Field("priority")->hasFocus()) << "a new row is typed from the first field";
    // With no row selected, none of these buttons apply.
    for (const char* button : {"moveUp", "moveDown", "delete"})
        EXPECT_FALSE(dialog_->findChild<QPushButton*>(button)->isEnabled()) << button;

    dialog_->resize(700, 520);
    dialog_.reset();
}

// The lists speak the words a user reads, in the list's columns and beside the fields, and
// each shown column is as wide as the longest text it holds.
TEST_F(SetupListsDialogTest, ColumnsAndFieldsCarryCaptionsAUserReads) {
    // The long address widens the E-mail column, so the width check below meets text wider than
    // the captions.
    const QString longAddress =
        QStringLiteral("margarethe.lindqvist-oberhuber@engineering.example");
    ASSERT_EQ(session_.Execute("INSERT INTO stakeholder (email, displayname, loginname, "
                               "sys_sortorder, sys_readonly) VALUES (?, 'Margarethe', 'greta', "
                               "1, 0)",
                               {longAddress}),
              hr::Ok);
    const struct {
        int page;
        QStringList captions;
    } cases[] = {
        {1, {"ID", "Component"}},
        {kPriorityPage, {"ID", "Priority"}},
        {3, {"ID", "Severity"}},
        {4, {"ID", "Status", "Description"}},
        {0, {"ID", "E-mail", "Name", "Login"}},
    };
    // The first page was read before the row was added: the last case reads it anew.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        ShowPage(c.page);
        QStringList shown;
        for (int column = 0; column < rows_->columnCount(); ++column) {
            if (rows_->isColumnHidden(column))
                continue;
            shown << rows_->headerItem()->text(column);
            // The caption is added to the cell texts, so each shown column must fit its header
            // too.
            const QStringList texts = ListColumn(column) << shown.back();
            for (const QString& text : texts)
                EXPECT_GE(rows_->columnWidth(column), rows_->fontMetrics().horizontalAdvance(text))
                    << text.toStdString();
        }
        EXPECT_EQ(shown, c.captions);
        QStringList labels;
        // The labels beside the fields must read the same captions, in the same order, as the
        // visible columns.
        for (const QLabel* label : dialog_->findChild<QWidget*>("fields")->findChildren<QLabel*>())
            labels << label->text();
        EXPECT_EQ(labels, c.captions);
    }
}

TEST_F(SetupListsDialogTest, F1OpensTheGuideAtThePageShown) {
    dialog_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
    // For each page, F1 on the row tree must open the guide with its cursor on the section named
    // after that page; the dialog is activated again before the next key.
    for (const auto& [page, section] :
         {std::pair{0, "Users"}, std::pair{kPriorityPage, "Priorities"}, std::pair{4, "Status"}}) {
        ShowPage(page);
        rows_->setFocus();
        QTest::keyClick(rows_, Qt::Key_F1);
        auto* guide = dialog_->findChild<QTextBrowser*>(QStringLiteral("guide"));
        ASSERT_NE(guide, nullptr);
        EXPECT_EQ(guide->textCursor().block().text(), QLatin1String(section));
        dialog_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
    }
}

TEST_F(SetupListsDialogTest, ThePlaceholderStakeholderCannotBeChanged) {
    ClickEntry(0);
    // Row 0 of the users page is the placeholder shown as '- ? -': every field and the delete
    // button stay disabled for it.
    ASSERT_EQ(rows_->topLevelItem(0)->text(2), "- ? -");
    for (const char* column : {"stakeholder_id", "email", "displayname", "loginname"})
        EXPECT_FALSE(Field(column)->isEnabled()) << column;
    EXPECT_EQ(Field("displayname")->text(), "- ? -");
    EXPECT_FALSE(dialog_->findChild<QPushButton*>("delete")->isEnabled());
}

TEST_F(SetupListsDialogTest, ChoosingAnotherEntrySavesTheOneBeingEdited) {
    ShowPage(kPriorityPage);
    ClickEntry(2);
    // Appends to the loaded text, giving medium+; clicking row 4 then saves it before loading
    // critical.
    QTest::keyClicks(Field("priority"), "+");
    ClickEntry(4);
    EXPECT_EQ(Priorities(), QStringList({"<unevaluated>", "low", "medium+", "high", "critical"}));
    EXPECT_EQ(rows_->topLevelItem(2)->text(1), "medium+");
    EXPECT_EQ(Field("priority")->text(), "critical");
    EXPECT_TRUE(rows_->topLevelItem(4)->isSelected());
}

TEST_F(SetupListsDialogTest, EnterOnTheLastEntrySavesItAndStartsANewRow) {
    ShowPage(kPriorityPage);
    ClickEntry(4);
    QLineEdit* name = Field("priority");
    // Selecting all first makes the typing replace critical.
    name->selectAll();
    QTest::keyClicks(name, "fatal");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(Priorities().last(), "fatal");
    // Enter on the last row saves it and switches the editor to new-row mode: nothing selected and
    // an empty field.
    EXPECT_TRUE(dialog_->Editor().InNewRowMode());
    EXPECT_TRUE(rows_->selectedItems().isEmpty());
    EXPECT_EQ(name->text(), "");
    EXPECT_TRUE(dialog_->isVisible());

    // The new row typed next goes after the others when the dialog closes.
    QTest::keyClicks(name, "blocker");
    QTest::keyClick(name, Qt::Key_Return);
    // Six rows: blocker is already listed before closing.
    EXPECT_EQ(rows_->topLevelItemCount(), 6);
    Click("close");
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
    // fatal replaced critical and blocker is stored last in sort order.
    EXPECT_EQ(Priorities(),
              QStringList({"<unevaluated>", "low", "medium", "high", "fatal", "blocker"}));
}

TEST_F(SetupListsDialogTest, CloseSavesAnEntryMovedToTheTop) {
    ShowPage(kPriorityPage);
    ClickEntry(3);
    // Three moves take row 3 (high) to the top, where moveUp becomes disabled.
    for (int i = 0; i < 3; ++i)
        Click("moveUp");
    EXPECT_FALSE(dialog_->findChild<QPushButton*>("moveUp")->isEnabled());
    EXPECT_EQ(ListColumn(1), QStringList({"high", "<unevaluated>", "low", "medium", "critical"}));
    EXPECT_EQ(Priorities().first(), "<unevaluated>") << "nothing is written before closing";
    Click("close");
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
    // Close rewrites sys_sortorder as 0 to 4 in the shown order; each row reads as
    // priority|sys_sortorder.
    EXPECT_EQ(test::Rows(session_, "SELECT priority, sys_sortorder FROM priority "
                                   "ORDER BY sys_sortorder"),
              QStringList({"high|0", "<unevaluated>|1", "low|2", "medium|3", "critical|4"}));
}

TEST_F(SetupListsDialogTest, TheCloseBoxKeepsTheOldOrderAndTheUnsavedText) {
    ShowPage(kPriorityPage);
    ClickEntry(4);
    Click("moveUp");
    QTest::keyClicks(Field("priority"), "!");
    // close() acts as the close box: the dialog is rejected, so neither the move nor the typed
    // text is written.
    dialog_->close();
    EXPECT_EQ(dialog_->result(), QDialog::Rejected);
    EXPECT_EQ(Priorities(), QStringList({"<unevaluated>", "low", "medium", "high", "critical"}));
}

TEST_F(SetupListsDialogTest, DeleteAsksFirstAndThenLoadsTheNextEntry) {
    ShowPage(kPriorityPage);
    ClickEntry(1);
    // The first answer No keeps the row; the second answer Yes deletes low. The same question is
    // shown both times.
    prompt_.AnswerMessage(answer::No);
    Click("delete");
    EXPECT_EQ(rows_->topLevelItemCount(), 5);
    prompt_.AnswerMessage(answer::Yes);
    Click("delete");
    ASSERT_EQ(prompt_.MessageTexts(), QStringList({MessageText(msg::DeleteLookupRecord),
                                                   MessageText(msg::DeleteLookupRecord)}));
    EXPECT_EQ(ListColumn(1), QStringList({"<unevaluated>", "medium", "high", "critical"}));
    // After the delete, medium takes row 1 and is selected and loaded into the field.
    EXPECT_TRUE(rows_->topLevelItem(1)->isSelected());
    EXPECT_EQ(Field("priority")->text(), "medium");
    EXPECT_EQ(Priorities(), QStringList({"<unevaluated>", "medium", "high", "critical"}));
}

// "&Save" and "&Close" share their letters with the "&Severities" and "&Components" pages:
// the buttons keep Alt+S and Alt+C, and Ctrl+Tab and Ctrl+Shift+Tab turn the pages.
TEST_F(SetupListsDialogTest, AltSSavesAltCClosesAndCtrlTabTurnsThePages) {
    ShowPage(kPriorityPage);
    ClickEntry(2);
    QTest::keyClicks(Field("priority"), "+");
    // Keys go to whichever widget has focus, so the shortcuts are tested from the field being
    // edited.
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };

    press(Qt::Key_S, Qt::AltModifier);
    // The save is awaited, since it may land after the key press returns.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Priorities().contains("medium+"); }));
    EXPECT_EQ(Priorities(), QStringList({"<unevaluated>", "low", "medium+", "high", "critical"}));
    EXPECT_EQ(dialog_->Editor().Page(), kPriorityPage);
    // After saving medium+ from row 2, the editor loads row 3.
    EXPECT_EQ(Field("priority")->text(), "high") << "Save goes on to the next entry";

    // Ctrl+Tab turns to the next page and Ctrl+Shift+Tab (Backtab) turns back, since Alt+S and
    // Alt+C belong to the buttons.
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(dialog_->Editor().Page(), kPriorityPage + 1);
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(dialog_->Editor().Page(), kPriorityPage);

    press(Qt::Key_C, Qt::AltModifier);
    // Alt+C ends the dialog accepted, like clicking Close.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !dialog_->isVisible(); }));
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
}

TEST_F(SetupListsDialogTest, RefreshShowsWhatOthersChanged) {
    ShowPage(1);
    ASSERT_EQ(session_.Execute("INSERT INTO component (component, sys_sortorder) "
                               "VALUES ('engine', 1)"),
              hr::Ok);
    QTest::keyClick(dialog_.get(), Qt::Key_F5);
    EXPECT_EQ(ListColumn(1), QStringList({"<none>", "engine"}));
}

} // namespace
} // namespace quil
