/*
 * Drives the database administration dialog through its own event loop. Each test queues clicks,
 * key presses or a close with a zero-delay timer, runs exec(), then checks the result code,
 * ChosenPath() and what the ScriptedPrompt was asked. Answers are queued on the prompt before the
 * click that asks for them, and they are used in the order they were queued. The fixture gives
 * each test a private XDG data folder and default LocalSettings before it runs, and resets the
 * settings again afterwards.
 */
#include "ui/dialogs/DatabaseAdministration.h"
#include "base/Messages.h"
#include "storage/ChildProcess.h"
#include "storage/MaintenanceFiles.h"
#include "storage/MaintenanceLock.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"
#include "workstation/LocalSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>

namespace quil {
namespace {

using test::ScriptedPrompt;

// Clicks the dialog's buttons from inside its own event loop, then ends it with the last one.
int RunClicking(CDatabaseAdministration& dialog, const QStringList& buttons) {
    // The zero-delay timer fires only once exec() has started the dialog's loop, so the clicks
    // land on the shown modal dialog. The last button in the list must end that loop, or exec()
    // does not return.
    QTimer::singleShot(0, &dialog, [&dialog, buttons] {
        for (const QString& name : buttons) {
            auto* button = dialog.findChild<QPushButton*>(name);
            ASSERT_NE(button, nullptr) << name.toStdString();
            button->click();
        }
    });
    return dialog.exec();
}

class DatabaseAdministrationDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // XDG_DATA_HOME points into the test's own temporary folder, and only after that are the
        // settings rebuilt from their defaults.
        QDir().mkpath(folder_.Path("xdg"));
        qputenv("XDG_DATA_HOME", folder_.Path("xdg").toLocal8Bit());
        settings_ = LocalSettings{};
    }
    // Resets the settings once more, so nothing a test remembered is left in the fixture's
    // settings object.
    void TearDown() override { settings_ = LocalSettings{}; }
    test::TestFolder folder_;
    LocalSettings settings_;
    ScriptedPrompt prompt_;
};

// A database just made is the one to open: the dialog ends with it as Open does. Only when
// nothing was made (the file choice cancelled, or the place refused) the dialog stays.
TEST_F(DatabaseAdministrationDialogTest, CreateNewEndsTheDialogWithTheNewDatabase) {
    const QString path = folder_.Path("new.quil");
    const struct {
        const char* name;
        bool chooseFile;
        QString button;
        int result;
        QString chosen;
    } cases[] = {
        {"file made", true, "createNew", AdministrationCommands::kOpenResult, path},
        {"file choice cancelled", false, "createNew", AdministrationCommands::kCloseResult, ""},
        {"no server address", false, "serverCreate", AdministrationCommands::kCloseResult, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed before each case, so the final check sees only what this case
        // created.
        QFile::remove(path);
        // The server button with no address typed is refused with a message, which takes one Ok.
        // The file button asks for a file instead, and an empty optional is a cancelled choice.
        if (c.button == "serverCreate")
            prompt_.AnswerMessage(answer::Ok);
        else
            prompt_.AnswerFile(c.chooseFile ? std::optional<QString>(path) : std::nullopt);
        // Only a chosen file goes on to the workflow question, which is answered with choice 0.
        if (c.chooseFile)
            prompt_.AnswerWorkflow(0);
        CDatabaseAdministration dialog(settings_, prompt_);
        // If the click already ended the dialog, isVisible() is false and Close is not pressed.
        // Otherwise Close ends it with kCloseResult.
        QTimer::singleShot(0, &dialog, [&dialog, &c] {
            dialog.findChild<QPushButton*>(c.button)->click();
            if (dialog.isVisible())
                dialog.findChild<QPushButton*>("close")->click();
        });
        EXPECT_EQ(dialog.exec(), c.result);
        EXPECT_EQ(dialog.ChosenPath(), c.chosen);
        // The file exists only in the case where a path was chosen.
        EXPECT_EQ(QFile::exists(path), c.chooseFile);
    }
}

TEST_F(DatabaseAdministrationDialogTest, OpenEndsTheDialogWithThePath) {
    CDatabaseAdministration dialog(settings_, prompt_);
    prompt_.AnswerFile(std::nullopt); // cancelled: the dialog stays
    prompt_.AnswerFile(folder_.Path("team.quil"));
    // Answers are used in queue order, so the first Open takes the cancelled choice and only the
    // second one ends the dialog.
    EXPECT_EQ(RunClicking(dialog, {"open", "open"}), 1059);
    EXPECT_EQ(dialog.ChosenPath(), folder_.Path("team.quil"));
}

// "Create new", then "Open" finds the new file at once; a later dialog starts where the last
// database was opened; with neither, the working folder.
TEST_F(DatabaseAdministrationDialogTest, OpenStartsInTheFolderOfTheDatabaseCreatedOrOpenedLast) {
    QDir().mkpath(folder_.Path("opened"));
    QDir().mkpath(folder_.Path("created"));
    const struct {
        const char* name;
        bool openedBefore;
        QStringList buttons;
        QString startsAt;
    } cases[] = {
        {"nothing known", false, {"open"}, "./*.quil"},
        {"opened before", true, {"open"}, folder_.Path("opened") + "/*.quil"},
        {"created now", true, {"open"}, folder_.Path("created") + "/*.quil"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings start empty in each case, so the start folder depends only on this case's own
        // steps.
        settings_ = LocalSettings{};
        if (c.openedBefore)
            RememberOpenedDatabase(settings_, folder_.Path("opened/team.quil"), "anna");
        // Only the "created now" case makes a database first, through AdministrationCommands
        // directly. Its folder must win over the remembered "opened" one.
        if (c.startsAt.startsWith(folder_.Path("created"))) {
            prompt_.AnswerFile(folder_.Path("created/new.quil"));
            prompt_.AnswerWorkflow(0);
            AdministrationCommands(settings_, prompt_).CreateNew();
        }
        // Every case answers the file choice with the same path, so each case ends with
        // kOpenResult. Only the text recorded for the ask differs between cases.
        prompt_.AnswerFile(folder_.Path("created/new.quil"));
        CDatabaseAdministration dialog(settings_, prompt_);
        EXPECT_EQ(RunClicking(dialog, c.buttons), AdministrationCommands::kOpenResult);
        EXPECT_EQ(prompt_.Asks(ScriptedPrompt::Kind::File).back().text, c.startsAt);
    }
}

// The address typed ends the dialog as a chosen file does, by its button or by Enter (which
// must not press Close); a text that names no server is refused and the dialog stays. The
// server opened last is offered again, as remembered: without its password.
TEST_F(DatabaseAdministrationDialogTest, OpenAddressEndsTheDialogWithTheServerAddress) {
    const QString address = QStringLiteral("postgresql:///team?host=/run/x&user=anna");
    const struct {
        const char* name;
        QString typed;
        bool byEnter;
        int result;
        QString chosen;
    } cases[] = {
        {"button", "  " + address + " ", false, AdministrationCommands::kOpenResult, address},
        {"enter", address, true, AdministrationCommands::kOpenResult, address},
        {"file path", folder_.Path("team.quil"), false, AdministrationCommands::kCloseResult, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDatabaseAdministration dialog(settings_, prompt_);
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("serverAddress"));
        ASSERT_NE(edit, nullptr);
        edit->setText(c.typed);
        // Only the refused case shows a message, and it is answered with Ok.
        if (c.result == AdministrationCommands::kCloseResult)
            prompt_.AnswerMessage(answer::Ok);
        // Return is sent to the line edit itself. The Enter case passes only if that key opens the
        // address rather than pressing the default Close button.
        QTimer::singleShot(0, &dialog, [&dialog, edit, &c] {
            if (c.byEnter) {
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_Return);
            } else {
                dialog.findChild<QPushButton*>("serverOpen")->click();
            }
            if (dialog.isVisible())
                dialog.findChild<QPushButton*>("close")->click();
        });
        EXPECT_EQ(dialog.exec(), c.result);
        EXPECT_EQ(dialog.ChosenPath(), c.chosen);
    }
    ASSERT_EQ(prompt_.MessageTexts().size(), 1);
    EXPECT_TRUE(prompt_.MessageTexts().at(0).contains("postgresql://"));

    // An address with a password is remembered. The next dialog must offer it with ":s3cret" taken
    // out and the rest unchanged.
    RememberOpenedDatabase(settings_, "postgres://anna:s3cret@db/team", "anna");
    CDatabaseAdministration offered(settings_, prompt_);
    EXPECT_EQ(offered.findChild<QLineEdit*>(QStringLiteral("serverAddress"))->text(),
              QStringLiteral("postgres://anna@db/team"));
    // Saves a picture of the dialog to the file named by QUILLON_GRAB, but only when that variable
    // is set.
    if (qEnvironmentVariableIsSet("QUILLON_GRAB"))
        offered.grab().save(qEnvironmentVariable("QUILLON_GRAB"));
}

TEST_F(DatabaseAdministrationDialogTest, AFailingButtonIsReportedAndTheDialogGoesOn) {
    CDatabaseAdministration dialog(settings_, prompt_);
    prompt_.AnswerFile(QString(300, QLatin1Char('x'))); // longer than any database path may be
    prompt_.AnswerMessage(answer::Ok);
    // Create new fails on the overlong path. The dialog reports this in a single message and stays
    // open, so Close still has to end it.
    EXPECT_EQ(RunClicking(dialog, {"createNew", "close"}), 2);
    ASSERT_EQ(prompt_.MessageTexts().size(), 1);
    // The report has a fixed prefix, with "\r\n" before the quoted error. The whole text is
    // printed if it does not match.
    EXPECT_TRUE(prompt_.MessageTexts().at(0).startsWith(
        "exception raised:\r\nthe error is \"the path to the database is too long.\"\n"))
        << prompt_.MessageTexts().at(0).toStdString();
}

TEST_F(DatabaseAdministrationDialogTest, RepairRestoresWhatAMaintenanceThatDiedLeftOnYes) {
    const QString path = folder_.Path("team.quil");
    prompt_.AnswerFile(path);
    prompt_.AnswerWorkflow(0);
    AdministrationCommands(settings_, prompt_).CreateNew();
    // The database is created first, then left as a maintenance that died would leave it.
    test::LeaveInterruptedMaintenance(path);

    CDatabaseAdministration dialog(settings_, prompt_);
    prompt_.AnswerFile(path);
    // Repair asks whether to restore, which is answered Yes, and then confirms with a message
    // answered Ok.
    prompt_.AnswerMessage(answer::Yes);
    prompt_.AnswerMessage(answer::Ok);
    EXPECT_EQ(RunClicking(dialog, {"repair", "close"}), 2);
    ASSERT_EQ(prompt_.MessageTexts().size(), 2);
    EXPECT_TRUE(prompt_.MessageTexts().at(0).contains("Restore the database now?"));
    EXPECT_TRUE(prompt_.MessageTexts().at(1).contains("is available again"));
    // After the repair the database file is back, and the rescue file from RescueFilePath is gone.
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(RescueFilePath(path)));
}

TEST_F(DatabaseAdministrationDialogTest, EscapeAndTheCloseBoxEndItAsCloseDoes) {
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        // Each way of closing is tried on a fresh dialog.
        CDatabaseAdministration dialog(settings_, prompt_);
        QTimer::singleShot(0, &dialog, [&dialog, closeBox] {
            if (closeBox)
                dialog.close();
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        EXPECT_EQ(dialog.exec(), AdministrationCommands::kCloseResult);
    }
}

TEST_F(DatabaseAdministrationDialogTest, ShowsItsCommandsWithTheirTexts) {
    CDatabaseAdministration dialog(settings_, prompt_);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Database administration"));
    const std::pair<const char*, const char*> buttons[] = {
        {"createNew", "&Create new"}, {"repair", "&Repair"}, {"open", "&Open"}, {"close", "Close"}};
    for (const auto& [name, text] : buttons) {
        auto* button = dialog.findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->text(), QString::fromUtf8(text));
    }
    // Close is the default button. This is why the address test checks that Return in the address
    // field does not press it.
    EXPECT_TRUE(dialog.findChild<QPushButton*>("close")->isDefault());

    // Help opens the user guide where it tells how a first database is made.
    dialog.findChild<QPushButton*>("help")->click();
    auto* guide = dialog.findChild<QTextBrowser*>(QStringLiteral("guide"));
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->isVisible());
    // The guide's cursor sits in the block whose text is the heading "First start".
    EXPECT_EQ(guide->textCursor().block().text(), QStringLiteral("First start"));
}

} // namespace
} // namespace quil
