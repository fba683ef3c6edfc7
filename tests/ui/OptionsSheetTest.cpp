#include "ui/dialogs/OptionsSheet.h"
#include "base/CommandIds.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "storage/MaintenanceFiles.h"
#include "ui/MainFrameFixture.h"
#include "ui/ModalDriver.h"
#include "ui/dialogs/HotkeyEdit.h"
#include "ui/frame/MainFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace quil {
namespace {

using test::ScriptedPrompt;

// A real main frame on the fixture's database, logged in as Anna; command 203 opens the sheet.
class OptionsSheetTest : public test::MainFrameFixture {
protected:
    // Runs the options command; the action drives the sheet and must end it.
    void RunOptions(const std::function<void(COptionsSheet*)>& action) {
        QAction* options = frame_->Command(cmd::Options);
        ASSERT_TRUE(options->isEnabled());
        bool shown = false;
        auto watch = test::WhenModal<COptionsSheet>([&](COptionsSheet* sheet) {
            shown = true;
            action(sheet);
            if (sheet->isVisible())
                sheet->reject(); // a failed expectation must not leave the test waiting
        });
        options->trigger();
        EXPECT_TRUE(shown);
    }

    template <typename T> static T* Child(QWidget* sheet, const char* name) {
        T* found = sheet->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static void ClickOk(COptionsSheet* sheet) {
        sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }
    static void Retype(QWidget* field, const QString& text) {
        field->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(field))
            line->clear();
        if (auto* spin = qobject_cast<QSpinBox*>(field))
            spin->clear();
        QTest::keyClicks(field, text);
    }
};

TEST_F(OptionsSheetTest, EveryPageIsFilledFromItsStoreAndOkWritesThemBack) {
    OpenFrame();
    TheLocalSettings().mail.method = MailMethod::NotConfigured;
    // Stored by another workstation after this one opened the file: the sheet reads it anew.
    Execute("UPDATE SystemSettings SET CompressGrowthFactor = 2");
    UserSettings user = doc_->Settings().User();
    user.AutoRefreshList = 45;
    doc_->Settings().ApplyUserSettings(user);
    const QString mailTool = "\"/opt/mailer\" \"%textfile%\" -to \"%to%\" -server mail.team";

    RunOptions([&](COptionsSheet* sheet) {
        EXPECT_EQ(sheet->windowTitle(), "Options");
        auto* pages = Child<QTabWidget>(sheet, "pages");
        ASSERT_EQ(pages->count(), 3);
        EXPECT_EQ(pages->tabText(0), "Mail");
        EXPECT_EQ(pages->tabText(1), "&Other");
        EXPECT_EQ(pages->tabText(2), "&Global");

        // Mail: a method never set up shows the system mail.
        EXPECT_TRUE(Child<QRadioButton>(sheet, "systemMail")->isChecked());
        EXPECT_EQ(Child<QLineEdit>(sheet, "sendmailProgram")->text(), "/usr/sbin/sendmail");
        Child<QRadioButton>(sheet, "mailTool")->click();
        Child<QCheckBox>(sheet, "includeAttachments")->click();
        EXPECT_FALSE(Child<QCheckBox>(sheet, "mailOwnChanges")->isChecked());
        Child<QCheckBox>(sheet, "mailOwnChanges")->click();

        // Other: 45 minutes show as the last entry not greater.
        pages->setCurrentIndex(1);
        auto* refresh = Child<QComboBox>(sheet, "autoRefreshList");
        EXPECT_EQ(refresh->currentText(), "30 min");
        EXPECT_EQ(Child<QComboBox>(sheet, "autoCloseDB")->currentText(), "5 minutes");
        Child<QComboBox>(sheet, "autoCloseDB")->setCurrentIndex(3); // "15 min"
        auto* hotkey = Child<HotkeyEdit>(sheet, "hotkey");
        EXPECT_EQ(hotkey->Value(), 619);
        QTest::keyClick(hotkey, Qt::Key_B, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(hotkey->Value(), 0x642);
        Child<QCheckBox>(sheet, "notifyOfChanges")->click();
        EXPECT_EQ(Child<QCheckBox>(sheet, "systray")->isEnabled(),
                  QSystemTrayIcon::isSystemTrayAvailable());

        // Global: the growth combo, the template's fixed pitch, and the checks on OK.
        pages->setCurrentIndex(2);
        auto* growth = Child<QComboBox>(sheet, "compressGrowthFactor");
        EXPECT_EQ(growth->currentText(), "100%");
        growth->setCurrentIndex(3); // "150%"
        EXPECT_TRUE(QFontInfo(Child<QPlainTextEdit>(sheet, "emailTemplate")->font()).fixedPitch());
        EXPECT_TRUE(Child<QLabel>(sheet, "defaultArguments")->text().contains("-r -j -q"));

        auto* days = Child<QSpinBox>(sheet, "compressEveryNDays");
        Retype(days, "181");
        prompt_.AnswerMessage(answer::Ok);
        pages->setCurrentIndex(0); // leaving the page takes its fields
        EXPECT_EQ(pages->currentIndex(), 2) << "the page stays open";
        EXPECT_EQ(prompt_.MessageTexts().last(), "Please enter an integer between 0 and 180.");
        EXPECT_EQ(sheet->focusWidget(), days);

        Retype(days, "30");
        pages->setCurrentIndex(0);
        ASSERT_EQ(pages->currentIndex(), 0) << "the page passes now";
        auto* tool = Child<QLineEdit>(sheet, "sendmailTool");
        tool->setText("\"/opt/mailer\" -to \"%to%\" -server mail.team");
        prompt_.AnswerMessage(answer::Ok);
        ClickOk(sheet);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(pages->currentIndex(), 2) << "OK brings the refused page up";
        EXPECT_EQ(prompt_.MessageTexts().last(),
                  FormatMessage(msg::ToolTokenMissing, QStringLiteral("%textfile%")));
        EXPECT_EQ(sheet->focusWidget(), tool);
        EXPECT_EQ(tool->selectedText(), tool->text());

        // A browsed program gets the default arguments, and its placeholder server is refused.
        prompt_.AnswerFile(QStringLiteral("/opt/mailer"));
        Child<QPushButton>(sheet, "browseMailTool")->click();
        EXPECT_TRUE(tool->text().startsWith("\"/opt/mailer\" \"%textfile%\" -to \"%to%\""));
        prompt_.AnswerMessage(answer::Ok);
        ClickOk(sheet);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(prompt_.MessageTexts().last(), MessageText(msg::MailServerUnnamed));
        Retype(tool, mailTool);
        ClickOk(sheet);
        EXPECT_FALSE(sheet->isVisible());
    });

    const LocalSettings& local = TheLocalSettings();
    EXPECT_EQ(local.mail.method, MailMethod::ExternalTool);
    EXPECT_TRUE(local.includeAttachments);
    EXPECT_TRUE(local.mailOwnChanges);
    EXPECT_EQ(doc_->Settings().User().Hotkey, 0x642);
    EXPECT_EQ(doc_->Settings().User().AutoCloseDB, 15);
    EXPECT_EQ(doc_->Settings().User().AutoRefreshList, 30);
    EXPECT_EQ(doc_->Settings().User().NotifyOfChanges, 0);
    EXPECT_EQ(Query("SELECT CompressEveryNDays, CompressGrowthFactor, sendmailTool "
                    "FROM SystemSettings"),
              QStringList({"30|3|" + mailTool}));
}

// The system mail's program is checked on OK: a refused one brings the Mail page up with the
// focus on the program, and nothing is stored until one that runs is entered.
TEST_F(OptionsSheetTest, TheSystemMailsProgramMustRunHere) {
    OpenFrame();
    TheLocalSettings().mail.method = MailMethod::SystemMail;
    const QString missing = folder_.Path(QStringLiteral("no-such-sendmail"));
    TheLocalSettings().sendmailProgram = missing;
    const QString sendmail = folder_.Path(QStringLiteral("sendmail"));
    folder_.WriteFile(QStringLiteral("sendmail"), "#!/bin/sh\ncat > /dev/null\n");
    ASSERT_TRUE(QFile::setPermissions(sendmail, QFile::ReadOwner | QFile::ExeOwner));

    RunOptions([&](COptionsSheet* sheet) {
        auto* pages = Child<QTabWidget>(sheet, "pages");
        auto* program = Child<QLineEdit>(sheet, "sendmailProgram");
        pages->setCurrentIndex(2);
        prompt_.AnswerMessage(answer::Ok);
        ClickOk(sheet);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(pages->currentIndex(), 0) << "OK brings the Mail page up";
        EXPECT_EQ(sheet->focusWidget(), program);
        EXPECT_EQ(program->selectedText(), missing);
        ASSERT_EQ(prompt_.MessageTexts().size(), 1);
        EXPECT_TRUE(prompt_.MessageTexts().last().startsWith(
            QStringLiteral("The mail program \"%1\" cannot be run").arg(missing)));

        Retype(program, sendmail);
        ClickOk(sheet);
        EXPECT_FALSE(sheet->isVisible());
    });
    EXPECT_EQ(TheLocalSettings().sendmailProgram, sendmail);
    EXPECT_EQ(prompt_.MessageTexts().size(), 1);
}

TEST_F(OptionsSheetTest, CancelChangesNothing) {
    OpenFrame();
    const UserSettings before = doc_->Settings().User();
    const QStringList stored = Query("SELECT * FROM SystemSettings");
    RunOptions([&](COptionsSheet* sheet) {
        Child<QRadioButton>(sheet, "noMail")->click();
        Child<QComboBox>(sheet, "autoRefreshList")->setCurrentIndex(0);
        Retype(Child<QLineEdit>(sheet, "compressionTool"), "zip");
        sheet->reject();
    });
    EXPECT_EQ(TheLocalSettings().mail.method, MailMethod::SystemMail);
    EXPECT_EQ(doc_->Settings().User(), before);
    EXPECT_EQ(Query("SELECT * FROM SystemSettings"), stored);
}

TEST_F(OptionsSheetTest, AStoredMailMethodWithoutAButtonKeepsTheSheetClosed) {
    OpenFrame();
    TheLocalSettings().mail.method = MailMethod{2};
    prompt_.AnswerMessage(answer::Ok);
    bool shown = false;
    auto watch = test::WhenModal<COptionsSheet>(
        [&](COptionsSheet* sheet) {
            shown = true;
            sheet->reject();
        },
        300);
    frame_->Command(cmd::Options)->trigger();
    QTest::qWait(400);
    EXPECT_FALSE(shown);
    EXPECT_EQ(prompt_.MessageTexts().last(), "invalid mail method value");
    EXPECT_TRUE(frame_->isVisible()) << "the program goes on";
}

// A file database keeps its attachments beside itself: the Global page shows that folder and
// lets nobody change it, and the workstation's folder is for server databases only.
TEST_F(OptionsSheetTest, AFileShowsItsAttachmentFolderWithoutLettingItBeChanged) {
    OpenFrame();
    TheLocalSettings().sendmailProgram = QStringLiteral("true"); // OK checks that it runs
    RunOptions([&](COptionsSheet* sheet) {
        auto* shared = Child<QLineEdit>(sheet, "attachmentRoot");
        EXPECT_FALSE(shared->isEnabled());
        EXPECT_EQ(shared->text(),
                  QDir::toNativeSeparators(AttachmentRootPath(doc_->DatabasePath())));
        EXPECT_FALSE(Child<QPushButton>(sheet, "browseAttachmentRoot")->isEnabled());
        EXPECT_FALSE(Child<QLineEdit>(sheet, "workstationAttachmentRoot")->isEnabled());
        EXPECT_FALSE(Child<QPushButton>(sheet, "browseWorkstationAttachmentRoot")->isEnabled());
        EXPECT_TRUE(Child<QSpinBox>(sheet, "backupsToKeep")->isEnabled());
        ClickOk(sheet);
        EXPECT_FALSE(sheet->isVisible());
    });
    EXPECT_TRUE(TheLocalSettings().attachmentRoots.isEmpty());
}

// A user whom the server does not let change the shared options reads them: the page shows
// them read-only, says who may change them, and OK keeps what was read.
TEST_F(OptionsSheetTest, TheGlobalPageOfAUserWithoutTheRightOnlyShows) {
    OptionsValues values;
    values.serverDatabase = true;
    values.sharedEditable = false;
    values.sendmailProgram = QStringLiteral("true"); // OK checks that it runs
    values.shared.sendmailTool = QStringLiteral("mailer \"%textfile%\" %to%");
    values.shared.attachmentRoot = folder_.Path(QStringLiteral("not-mounted-here"));
    COptionsSheet sheet(values, prompt_);
    sheet.show();
    for (const char* name : {"sendmailTool", "compressionTool", "attachmentRoot"})
        EXPECT_TRUE(Child<QLineEdit>(&sheet, name)->isReadOnly()) << name;
    EXPECT_TRUE(Child<QPlainTextEdit>(&sheet, "emailTemplate")->isReadOnly());
    for (const char* name : {"browseMailTool", "browseZipTool", "browseAttachmentRoot"})
        EXPECT_FALSE(Child<QPushButton>(&sheet, name)->isEnabled()) << name;
    EXPECT_FALSE(Child<QSpinBox>(&sheet, "compressEveryNDays")->isEnabled());
    EXPECT_TRUE(Child<QLabel>(&sheet, "globalHeading")->text().contains("administrator"));

    // Whatever gets into a field by other ways than typing is not taken.
    Child<QLineEdit>(&sheet, "sendmailTool")->setText(QStringLiteral("/bin/sh -c id"));
    ClickOk(&sheet);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.Values().shared, values.shared);
}

// For a server database both folders are fields; a folder entered must exist, and a refused one
// brings its page up with the focus on it.
TEST_F(OptionsSheetTest, AServerDatabasesFoldersMustExistWhenEntered) {
    const QString share = folder_.Path(QStringLiteral("share"));
    const QString own = folder_.Path(QStringLiteral("mnt"));
    ASSERT_TRUE(QDir().mkpath(share));
    ASSERT_TRUE(QDir().mkpath(own));
    const QString missing = folder_.Path(QStringLiteral("not-mounted"));
    OptionsValues values;
    values.serverDatabase = true;
    values.sendmailProgram = QStringLiteral("true"); // OK checks that it runs
    values.shared.attachmentRoot = missing; // another workstation's share: it passes unchanged
    COptionsSheet sheet(values, prompt_);
    sheet.show();
    auto* pages = Child<QTabWidget>(&sheet, "pages");
    auto* shared = Child<QLineEdit>(&sheet, "attachmentRoot");
    auto* workstation = Child<QLineEdit>(&sheet, "workstationAttachmentRoot");
    EXPECT_TRUE(shared->isEnabled());
    EXPECT_EQ(shared->text(), missing);
    EXPECT_FALSE(Child<QSpinBox>(&sheet, "backupsToKeep")->isEnabled())
        << "a server keeps no numbered backups";
    EXPECT_TRUE(workstation->isEnabled());
    EXPECT_EQ(workstation->text(), QString());

    struct Case {
        const char* name;
        QLineEdit* field;
        int page;
    };
    for (const Case& c :
         {Case{"the workstation's", workstation, 1}, Case{"everybody's", shared, 2}}) {
        SCOPED_TRACE(c.name);
        pages->setCurrentIndex(0);
        c.field->setText(folder_.Path(QStringLiteral("gone")));
        prompt_.AnswerMessage(answer::Ok);
        ClickOk(&sheet);
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(pages->currentIndex(), c.page) << "OK brings the refused page up";
        EXPECT_EQ(sheet.focusWidget(), c.field);
        EXPECT_TRUE(prompt_.MessageTexts().last().contains(folder_.Path(QStringLiteral("gone"))));
        c.field->clear();
    }
    // Chosen through the browse buttons, the folders exist.
    prompt_.AnswerFile(own);
    Child<QPushButton>(&sheet, "browseWorkstationAttachmentRoot")->click();
    EXPECT_EQ(workstation->text(), own);
    prompt_.AnswerFile(share);
    Child<QPushButton>(&sheet, "browseAttachmentRoot")->click();
    EXPECT_EQ(shared->text(), share);
    ClickOk(&sheet);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.Values().shared.attachmentRoot, share);
    EXPECT_EQ(sheet.Values().workstationAttachmentRoot, own);
}

} // namespace
} // namespace quil
