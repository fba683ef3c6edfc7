/*
 * Drives the organize-views dialog with real clicks and keys over a new database to which SetUp
 * adds two public views, checking both the list on screen and the views table. organizer_ is
 * opened on the session before any dialog is built, so the dialog starts from the loaded list.
 * Shown gives rows as the user sees them, and Stored gives id|userid|viewname in id order. Answers
 * to the dialog's questions are queued on prompt_ before the click that asks.
 */
#include "ui/dialogs/OrganizeViewsDialog.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/UserPrompt.h"
#include "organizers/ViewOrganizer.h"
#include "storage/DbSession.h"
#include "support/SchemaSupport.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace quil {
namespace {

using test::ScriptedPrompt;
using Kind = ScriptedPrompt::Kind;

constexpr qint32 kAnna = 1001;

// A fresh database with the default view and two public views of Anna's team.
class OrganizeViewsDialogTest : public ::testing::Test {
protected:
    // path_ is kept so DeleteElsewhere can open a second session on the same file. The views get
    // ids 2 and 3 with userid 0, that is public. The default view is id 1, as the last test's
    // 1|0|default shows.
    void SetUp() override {
        path_ = test::BuildNewDatabase(folder_, "team.quil", prompt_);
        ASSERT_EQ(session_.Open(path_), hr::Ok);
        ASSERT_EQ(session_.Execute("INSERT INTO views (id, userid, viewname) VALUES "
                                   "(2, 0, 'Bugs'), (3, 0, 'releases')"),
                  hr::Ok);
        // Open loads the list the dialog shows, so it has to follow the INSERT.
        organizer_.Open();
        dialog_ = std::make_unique<COrganizeViewsDialog>(organizer_);
        dialog_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
        rows_ = dialog_->findChild<QTreeWidget*>("views");
        name_ = dialog_->findChild<QLineEdit*>("name");
        private_ = dialog_->findChild<QCheckBox*>("private");
        ASSERT_TRUE(rows_ && name_ && private_);
    }

    // Rows are in name order, so at the start 0 is Bugs, 1 default and 2 releases. The closing
    // ASSERT catches a click whose row change the dialog refused.
    void ClickRow(int row) {
        QTreeWidgetItem* item = rows_->topLevelItem(row);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(rows_->viewport(), Qt::LeftButton, {},
                          rows_->visualItemRect(item).center());
        QCoreApplication::processEvents(); // the row change is queued
        ASSERT_EQ(rows_->currentItem(), item);
    }
    QPushButton* Button(const char* name) { return dialog_->findChild<QPushButton*>(name); }
    // Clicking a disabled button does nothing, so requiring it enabled keeps a step from passing
    // without effect.
    void Click(const char* name) {
        QPushButton* button = Button(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
    }
    // Replaces the whole name rather than appending to it.
    void Type(const QString& text) {
        name_->selectAll();
        QTest::keyClicks(name_, text);
    }
    // The list as shown: name, and "|*" for a private view.
    QStringList Shown() const {
        QStringList shown;
        for (int row = 0; row < rows_->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = rows_->topLevelItem(row);
            shown << item->text(0) + (item->text(1).isEmpty() ? QString() : "|" + item->text(1));
        }
        return shown;
    }
    // Another workstation deletes the view.
    void DeleteElsewhere(qint32 viewId) {
        db::Session other;
        ASSERT_EQ(other.Open(path_), hr::Ok);
        ASSERT_EQ(other.Execute("DELETE FROM views WHERE id=?", {viewId}), hr::Ok);
    }
    QStringList Stored() {
        return test::Rows(session_, "SELECT id, userid, viewname FROM views ORDER BY id");
    }

    // session_ is declared before organizer_, which is built over it. dialog_ comes later and so
    // is destroyed first.
    test::TestFolder folder_;
    ScriptedPrompt prompt_;
    QString path_;
    db::Session session_;
    ViewOrganizer organizer_{session_, kAnna};
    std::unique_ptr<COrganizeViewsDialog> dialog_;
    QTreeWidget* rows_ = nullptr;
    QLineEdit* name_ = nullptr;
    QCheckBox* private_ = nullptr;
};

TEST_F(OrganizeViewsDialogTest, ShowsTheViewsByNameInTwoColumnsAndLocksTheDefaultView) {
    EXPECT_EQ(dialog_->windowTitle(), "Organize Views");
    EXPECT_EQ(rows_->headerItem()->text(0), MessageText(msg::NameColumn));
    EXPECT_EQ(rows_->headerItem()->text(1), MessageText(msg::PrivateColumn));
    // Here the name column is the tree's width less 35, not the viewport's.
    EXPECT_EQ(rows_->columnWidth(0), rows_->width() - 35);
    EXPECT_EQ(rows_->columnWidth(1), 30);
    EXPECT_FALSE(rows_->header()->sectionsClickable());
    EXPECT_EQ(rows_->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(Shown(), QStringList({"Bugs", "default", "releases"}));
    EXPECT_TRUE(Button("exit")->isDefault());

    // Only the default view locks its fields and delete. Copy works on every row.
    struct Case {
        int row;
        const char* name;
        bool enabled;
    } cases[] = {{1, "default", false}, {0, "Bugs", true}, {2, "releases", true}};
    for (const Case& c : cases) {
        ClickRow(c.row);
        EXPECT_EQ(name_->text(), c.name);
        for (QWidget* widget :
             std::initializer_list<QWidget*>{name_, private_, Button("delete"), Button("save")})
            EXPECT_EQ(widget->isEnabled(), c.enabled) << c.name;
        EXPECT_TRUE(Button("copy")->isEnabled()) << c.name;
    }
}

TEST_F(OrganizeViewsDialogTest, CopyEditMakePrivateAndDeleteThroughTheButtons) {
    // Copy the default view: a private "*default" at the top, loaded.
    ClickRow(1);
    Click("copy");
    EXPECT_EQ(Shown(), QStringList({"*default|*", "Bugs", "default", "releases"}));
    EXPECT_EQ(name_->text(), "*default");
    EXPECT_TRUE(private_->isChecked());

    // Rename it and make it public; leaving the row saves it.
    Type("team");
    private_->click();
    // Row 1 is now Bugs. Moving there stores the copy as public team, which then sorts first.
    ClickRow(1);
    EXPECT_EQ(Shown()[0], "team");
    EXPECT_TRUE(Stored().contains("4|0|team"));

    // Making "Bugs" private asks message 110: No restores the fields, Yes stores the mark.
    ClickRow(1);
    private_->click();
    // Both questions are counted below: No leaves 2|0|Bugs, and Yes stores 1001 as its user and
    // marks the row with |*.
    prompt_.AnswerMessage(answer::No);
    Click("save");
    EXPECT_FALSE(private_->isChecked());
    EXPECT_TRUE(Stored().contains("2|0|Bugs"));
    private_->click();
    prompt_.AnswerMessage(answer::Yes);
    Click("save");
    EXPECT_EQ(Shown()[1], "Bugs|*");
    EXPECT_TRUE(Stored().contains("2|1001|Bugs"));
    const auto asked = prompt_.Asks(Kind::Message);
    ASSERT_EQ(asked.size(), 2U);
    EXPECT_EQ(asked[0].text, MessageText(msg::MakeViewPrivate));

    // Delete "team" after message 111.
    ClickRow(0);
    ASSERT_EQ(name_->text(), "team");
    prompt_.AnswerMessage(answer::Yes);
    // Deleting id 4 also leaves no viewcolumns rows for it.
    Click("delete");
    EXPECT_EQ(prompt_.Asks(Kind::Message).back().text, MessageText(msg::DeleteView));
    EXPECT_EQ(Shown(), QStringList({"Bugs|*", "default", "releases"}));
    EXPECT_EQ(test::Rows(session_, "SELECT COUNT(*) FROM viewcolumns WHERE viewid=4"),
              QStringList({"0"}));
}

TEST_F(OrganizeViewsDialogTest, EscapeDiscardsWhatWasTypedAndExitSavesIt) {
    // Both cases share one database. Escape runs first, so the exit case still starts from the
    // unchanged releases name.
    struct Case {
        const char* how;
        QString stored;
    } cases[] = {{"escape", "3|0|releases"}, {"exit", "3|0|" + QString(50, QLatin1Char('r'))}};
    for (const Case& c : cases) {
        // Each case reopens the organizer and builds its own dialog. Row 2 is made current
        // directly rather than clicked.
        organizer_.Open();
        COrganizeViewsDialog dialog(organizer_);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* rows = dialog.findChild<QTreeWidget*>("views");
        auto* name = dialog.findChild<QLineEdit*>("name");
        rows->setCurrentItem(rows->topLevelItem(2));
        QCoreApplication::processEvents();
        name->selectAll();
        QTest::keyClicks(name, QString(60, QLatin1Char('r'))); // cut to 50 when stored
        if (QString(c.how) == "escape")
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.findChild<QPushButton*>("exit")->click();
        EXPECT_FALSE(dialog.isVisible()) << c.how;
        // Escape gives Rejected and Exit gives Accepted. That also decides whether the 60 typed
        // characters are stored, cut to 50.
        EXPECT_EQ(dialog.result(),
                  QString(c.how) == "exit" ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_TRUE(Stored().contains(c.stored)) << c.how;
    }
}

TEST_F(OrganizeViewsDialogTest, AViewDeletedElsewhereIsReportedAndTheDialogGoesOn) {
    ClickRow(2);
    Type("renamed");
    // The view being edited is removed by another session, so the save finds no row.
    DeleteElsewhere(3);
    prompt_.AnswerMessage(answer::Ok);
    Click("save");
    const auto asked = prompt_.Asks(Kind::Message);
    ASSERT_EQ(asked.size(), 1U);
    EXPECT_TRUE(asked[0].text.contains("view was deleted from the database"));
    EXPECT_TRUE(asked[0].text.contains("Saving view data"));
    EXPECT_TRUE(dialog_->isVisible());
    // The list is read again after the report and no longer shows releases.
    EXPECT_EQ(Shown(), QStringList({"Bugs", "default"}));

    ClickRow(0);
    Type("Defects");
    // Exit still stores the edit to Bugs, id 2.
    Click("exit");
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_TRUE(Stored().contains("2|0|Defects"));
}

// Leaving a row whose view another workstation deleted: the failure is reported and the list
// is read again; the row highlighted afterwards is the one whose fields are shown.
TEST_F(OrganizeViewsDialogTest, AFailedSaveOnLeavingARowLeavesTheListAndTheFieldsAgreed) {
    ClickRow(2);
    Type("renamed");
    DeleteElsewhere(3);
    prompt_.AnswerMessage(answer::Ok);
    // Clicking row 1 leaves the deleted view, so its save fails on the way out.
    QTest::mouseClick(rows_->viewport(), Qt::LeftButton, {},
                      rows_->visualItemRect(rows_->topLevelItem(1)).center());
    QCoreApplication::processEvents();

    ASSERT_EQ(prompt_.Asks(Kind::Message).size(), 1U);
    EXPECT_TRUE(prompt_.Asks(Kind::Message)[0].text.contains("view was deleted from the database"));
    EXPECT_EQ(Shown(), QStringList({"Bugs", "default"}));
    ASSERT_NE(rows_->currentItem(), nullptr);
    EXPECT_EQ(rows_->selectedItems(), QList<QTreeWidgetItem*>({rows_->currentItem()}))
        << "the highlighted row is the current one";
    EXPECT_EQ(rows_->currentItem()->text(0), name_->text()) << "whose fields are shown";
    // The organizer's selected index has to match the highlighted row too, or later typing would
    // go to a different view.
    EXPECT_EQ(rows_->indexOfTopLevelItem(rows_->currentItem()), organizer_.Selected());

    // What is typed now belongs to that row.
    Type("Defects");
    Click("exit");
    // The typed name lands on Bugs, id 2, while default, the row clicked, stays unchanged.
    EXPECT_TRUE(Stored().contains("2|0|Defects"));
    EXPECT_TRUE(Stored().contains("1|0|default"));
}

} // namespace
} // namespace quil
