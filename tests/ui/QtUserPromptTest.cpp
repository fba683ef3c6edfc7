/*
 * Tests QtUserPrompt by letting each call open its real modal dialog and answering it from a
 * callback passed to test::WhenModal. The callback inspects the dialog, then presses a button,
 * accepts or rejects it. It covers the translation of '|'-separated file filters to Qt's ';;'
 * form, message-box styles, plain-text display of stored text, failure details, and the retry,
 * password and file dialogs. It also covers the wait cursor, the dialog hold, the main-window and
 * connection hook, and opening files through QDesktopServices. Each watch is created before the
 * blocking call that opens the dialog and stays in scope until that call returns.
 */
#include "ui/dialogs/QtUserPrompt.h"
#include "ModalDriver.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"
#include "ui/dialogs/DBRetryDialog.h"
#include "ui/dialogs/PasswordDialog.h"
#include "ui/dialogs/SelectWorkflowDialog.h"
#include "ui/frame/MainFrameCommands.h"
#include "workstation/LocalSettings.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace quil {

// Receives what the prompt hands to the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Every URL handed over, in order.
    QList<QUrl> opened;
public slots:
    // setUrlHandler calls this slot by its name, open. Q_OBJECT and the moc include at the end of
    // the file make the slot known to Qt.
    void open(const QUrl& url) { opened.append(url); }
};

namespace {

using B = QMessageBox;

// Pairs are description|pattern, ended by ||. The description gets its patterns in parentheses,
// with ';' turned to spaces, unless it already names them, and pairs join with ';;'. A missing
// terminator still works, an empty filter gives empty, and a description without a pattern is
// dropped.
TEST(QtFileFilterTest, TranslatesFileFilters) {
    struct Case {
        const char* name;
        const char* filter;
        const char* expected;
    };
    const Case cases[] = {
        {"database pairs", "*.quil|*.quil|*.mdb|*.mdb||", "*.quil (*.quil);;*.mdb (*.mdb)"},
        {"description names patterns", "Quillon database (*.quil)|*.quil||",
         "Quillon database (*.quil)"},
        {"several patterns", "Text files|*.txt;*.csv||", "Text files (*.txt *.csv)"},
        {"no terminator", "XML|*.xml", "XML (*.xml)"},
        {"empty", "", ""},
        {"description without pattern", "Dangling", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(QtFileFilter(QString::fromUtf8(c.filter)), QString::fromUtf8(c.expected))
            << c.name;
}

// One style of the message box: the mb flags passed, the buttons and icon the box must show, and
// the code MessageBox must return.
struct MessageBoxCase {
    std::string name;
    unsigned style;
    B::StandardButtons buttons;
    B::Icon icon;
    B::StandardButton first; // the button that must be the default
    B::StandardButton press; // NoButton: Escape
    int expected;
};

class MessageBoxTest : public ::testing::TestWithParam<MessageBoxCase> {};

TEST_P(MessageBoxTest, ShowsStyleAndReturnsAnswer) {
    const MessageBoxCase& c = GetParam();
    QtUserPrompt prompt(TheLocalSettings());
    B::StandardButtons shownButtons;
    B::Icon shownIcon = B::NoIcon;
    QString caption, text;
    bool firstIsDefault = false;
    // The watch is built before MessageBox, which blocks until the callback closes the box.
    const auto watch = test::WhenModal<QMessageBox>([&](QMessageBox* box) {
        shownButtons = box->standardButtons();
        shownIcon = box->icon();
        caption = box->windowTitle();
        text = box->text();
        // Both checks are needed. button() gives nullptr for a button the box lacks, and a missing
        // default would then compare equal to it.
        firstIsDefault =
            box->defaultButton() != nullptr && box->defaultButton() == box->button(c.first);
        if (c.press == B::NoButton)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(c.press)->click();
    });
    const int result = prompt.MessageBox(QStringLiteral("Something to say."), c.style);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(shownButtons, c.buttons);
    EXPECT_EQ(shownIcon, c.icon);
    // Every box gets the same fixed caption, whatever its style.
    EXPECT_EQ(caption, QStringLiteral("Quillon"));
    EXPECT_EQ(text, QStringLiteral("Something to say."));
    EXPECT_TRUE(firstIsDefault);
}

// Each icon flag maps to one QMessageBox icon, such as IconError to Critical, and no flag gives
// NoIcon. Escape on OkCancel answers Cancel, DefaultSecond makes No the default on YesNo, and
// SetForeground changes neither buttons nor icon. CaseName names each instantiated case.
INSTANTIATE_TEST_SUITE_P(
    Styles, MessageBoxTest,
    ::testing::Values(
        MessageBoxCase{"Ok", mb::Ok | mb::IconInformation, B::Ok, B::Information, B::Ok, B::Ok,
                       answer::Ok},
        MessageBoxCase{"OkCancelCancel", mb::OkCancel | mb::IconWarning, B::Ok | B::Cancel,
                       B::Warning, B::Ok, B::Cancel, answer::Cancel},
        MessageBoxCase{"OkCancelEscape", mb::OkCancel, B::Ok | B::Cancel, B::NoIcon, B::Ok,
                       B::NoButton, answer::Cancel},
        MessageBoxCase{"YesNoCancelNo", mb::YesNoCancel | mb::IconQuestion,
                       B::Yes | B::No | B::Cancel, B::Question, B::Yes, B::No, answer::No},
        MessageBoxCase{"YesNoYes", mb::YesNo | mb::IconError, B::Yes | B::No, B::Critical, B::Yes,
                       B::Yes, answer::Yes},
        MessageBoxCase{"YesNoForegroundNo", mb::YesNo | mb::IconQuestion | mb::SetForeground,
                       B::Yes | B::No, B::Question, B::Yes, B::No, answer::No},
        MessageBoxCase{"YesNoWithNoTheDefaultEnter", mb::YesNo | mb::DefaultSecond, B::Yes | B::No,
                       B::NoIcon, B::No, B::No, answer::No},
        MessageBoxCase{"RetryCancelRetry", mb::RetryCancel | mb::IconWarning, B::Retry | B::Cancel,
                       B::Warning, B::Retry, B::Retry, answer::Retry}),
    test::CaseName{});

// Which prompt call a case makes.
enum class Asked { Message, Hint, Retry };

// A file name or a text from the shared database that looks like markup shows as it is: a
// link in it must not become a link in the dialog.
TEST(QtUserPromptTest, ForeignTextIsShownAsPlainText) {
    struct Case {
        const char* name;
        Asked asked;
        const char* label; // the object name of the label that shows the text
    };
    const Case cases[] = {{"message box", Asked::Message, "qt_msgbox_label"},
                          {"hint", Asked::Hint, "messageText"},
                          {"retry dialog", Asked::Retry, "messageText"}};
    // The text holds an anchor. Each of the three dialogs must show it unchanged in PlainText
    // format, so the markup never becomes a link.
    const QString text =
        QStringLiteral("Move \"<a href='file:///etc/passwd'>report.pdf</a>\" to the trash?");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QtUserPrompt prompt(TheLocalSettings());
        Qt::TextFormat format = Qt::AutoText;
        QString shown;
        // Watching QDialog lets one callback serve the message box, the hint and the retry dialog,
        // and reject closes any of them. If the named label is missing, shown stays empty and the
        // check fails.
        const auto watch = test::WhenModal<QDialog>([&](QDialog* dialog) {
            if (const auto* found = dialog->findChild<QLabel*>(QLatin1String(c.label))) {
                format = found->textFormat();
                shown = found->text();
            }
            dialog->reject();
        });
        if (c.asked == Asked::Message) {
            prompt.MessageBox(text, mb::OkCancel);
        } else if (c.asked == Asked::Hint) {
            HintRequest request;
            request.text = text;
            request.firstButton = QStringLiteral("OK");
            prompt.Hint(request);
        } else {
            RetryRequest request;
            request.message = text;
            prompt.RetryDialog(request);
        }
        EXPECT_EQ(shown, text);
        EXPECT_EQ(format, Qt::PlainText);
    }
}

// The box says what happened; the codes and records wait behind its details button.
TEST(QtUserPromptTest, FailureDetailsOpenOnRequest) {
    // One case with a record dump and one with none. The details go to the box's detailed text,
    // which stays empty when there are none, while the main text stays the short message.
    const QString cases[] = {
        QStringLiteral(
            "Database error record dump for hr = 0x80040e14\nDatabase error record dump end\n"),
        QString()};
    for (const QString& details : cases) {
        SCOPED_TRACE(details.isEmpty() ? "none" : "a record dump");
        QtUserPrompt prompt(TheLocalSettings());
        QString text, shownDetails;
        const auto watch = test::WhenModal<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            shownDetails = box->detailedText();
            box->button(QMessageBox::Yes)->click();
        });
        const int result = prompt.DetailedMessageBox(
            QStringLiteral("The database file reported: database is locked"), details, mb::YesNo);
        EXPECT_EQ(result, answer::Yes);
        EXPECT_EQ(text, QStringLiteral("The database file reported: database is locked"));
        EXPECT_EQ(shownDetails, details);
    }
}

// The retry dialog's parent follows ownedByMainWindow, its label shows the request's message, and
// the clicked button decides the code returned.
TEST(QtUserPromptTest, RetryDialogFollowsRequest) {
    struct Case {
        const char* name;
        bool ownedByMainWindow;
        const char* button;
        int expected;
    };
    const Case cases[] = {{"owned, retry", true, "retryButton", answer::Retry},
                          {"owned, cancel", true, "cancelButton", answer::Cancel},
                          {"without owner, retry", false, "retryButton", answer::Retry}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own shown main window, set on the prompt, so that it can become the
        // dialog's parent.
        QWidget mainWindow;
        mainWindow.show();
        QtUserPrompt prompt(TheLocalSettings());
        prompt.SetMainWindow(&mainWindow);

        RetryRequest request;
        request.countdownSeconds = 60;
        request.message = QStringLiteral("The database is currently locked: backup.");
        request.icon = RetryIcon::Error;
        request.ownerFlashCount = 20;
        request.hideWithOwner = true;
        request.ownedByMainWindow = c.ownedByMainWindow;

        // Starts as the main window, so the unowned case must actually observe a null parent.
        QWidget* parent = &mainWindow;
        QString message;
        int flashCount = -1;
        const auto watch = test::WhenModal<CDBRetryDialog>([&](CDBRetryDialog* dialog) {
            parent = dialog->parentWidget();
            message = dialog->findChild<QLabel*>(QStringLiteral("messageText"))->text();
            flashCount = dialog->OwnerFlashCount();
            dialog->findChild<QPushButton*>(QLatin1String(c.button))->click();
        });
        EXPECT_EQ(prompt.RetryDialog(request), c.expected);
        EXPECT_EQ(parent, c.ownedByMainWindow ? &mainWindow : nullptr);
        EXPECT_EQ(message, request.message);
        // A request for 20 flashes shows up as 40 on the dialog.
        EXPECT_EQ(flashCount, 40);
    }
}

// The dialog shows where and as whom, hides what is typed, and a second question starts
// empty: nothing of the first answer stays behind.
TEST(QtUserPromptTest, PasswordIsAskedHiddenAndHandedBackOnce) {
    // Asks twice for each outcome. The typed password comes back only on accept, and nullopt on
    // cancel.
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "ok" : "cancel");
        const std::optional<QString> expected =
            accept ? std::optional<QString>(QStringLiteral("tr0ub4dor")) : std::nullopt;
        QWidget mainWindow;
        mainWindow.show();
        QtUserPrompt prompt(TheLocalSettings());
        prompt.SetMainWindow(&mainWindow);
        const QString address = QStringLiteral("postgresql://anna@db.example.com/team");

        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            QString shownAddress;
            QString shownUser;
            // Seeded with a non-empty value, so the check below proves the edit was read and found
            // empty, in the second round as in the first.
            QString before = QStringLiteral("unread");
            QLineEdit::EchoMode echo = QLineEdit::Normal;
            const auto watch = test::WhenModal<CPasswordDialog>([&](CPasswordDialog* dialog) {
                shownAddress = dialog->findChild<QLabel*>(QStringLiteral("address"))->text();
                shownUser = dialog->findChild<QLabel*>(QStringLiteral("user"))->text();
                auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("passwordEdit"));
                echo = edit->echoMode();
                before = edit->text();
                QTest::keyClicks(edit, QStringLiteral("tr0ub4dor"));
                // When the environment variable is set, it names the file that receives a picture
                // of the dialog.
                if (qEnvironmentVariableIsSet("QUILLON_GRAB"))
                    dialog->grab().save(qEnvironmentVariable("QUILLON_GRAB"));
                if (accept)
                    dialog->accept();
                else
                    dialog->reject();
            });
            EXPECT_EQ(prompt.AskPassword(address, QStringLiteral("anna")), expected);
            EXPECT_EQ(shownAddress, address);
            EXPECT_EQ(shownUser, QStringLiteral("anna"));
            EXPECT_EQ(echo, QLineEdit::Password);
            EXPECT_EQ(before, QString());
        }
    }
}

// In save mode the file dialog gets the translated name filters and the default suffix. The
// overwrite question comes only when the file exists and overwritePrompt is set. The chosen name
// is the initial name plus the suffix, defects.quil.
TEST(QtUserPromptTest, ChooseFileAppliesChoice) {
    struct Case {
        const char* name;
        bool overwritePrompt;
        bool exists;
        bool asked;
    };
    const Case cases[] = {{"new file", true, false, false},
                          {"existing file, prompt", true, true, true},
                          {"existing file, no prompt", false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString target = dir.filePath(QStringLiteral("defects.quil"));
        // Creates an empty file, which QFile closes at the end of the block.
        if (c.exists) {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }

        QtUserPrompt prompt(TheLocalSettings());
        FileChoice choice;
        choice.mode = FileChoice::Mode::Save;
        choice.initialName = dir.filePath(QStringLiteral("defects"));
        choice.filter = QStringLiteral("*.quil|*.quil|*.mdb|*.mdb||");
        choice.defaultSuffix = QStringLiteral("quil");
        choice.overwritePrompt = c.overwritePrompt;

        QStringList filters;
        QString suffix;
        bool wasAsked = false;
        const auto watch = test::WhenModal<QFileDialog>([&](QFileDialog* dialog) {
            filters = dialog->nameFilters();
            suffix = dialog->defaultSuffix();
            // The inner watch is built inside the file dialog's callback so it is live when accept
            // raises the overwrite question. Yes lets the save go on.
            const auto question = test::WhenModal<QMessageBox>([&](QMessageBox* box) {
                wasAsked = true;
                box->button(QMessageBox::Yes)->click();
            });
            static_cast<QDialog*>(dialog)->accept(); // as the Save button does
        });
        const std::optional<QString> chosen = prompt.ChooseFile(choice);
        EXPECT_EQ(filters, (QStringList{QStringLiteral("*.quil (*.quil)"),
                                        QStringLiteral("*.mdb (*.mdb)")}));
        EXPECT_EQ(suffix, QStringLiteral("quil"));
        EXPECT_EQ(wasAsked, c.asked);
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, target);
    }
}

// A default FileChoice opens an existing file, and rejecting the dialog gives nullopt.
TEST(QtUserPromptTest, ChooseFileCancelledGivesNothing) {
    QtUserPrompt prompt(TheLocalSettings());
    FileChoice choice;
    choice.filter = QStringLiteral("*.quil|*.quil||");
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    const auto watch = test::WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        mode = dialog->fileMode();
        dialog->reject();
    });
    EXPECT_EQ(prompt.ChooseFile(choice), std::nullopt);
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
}

// The export's save dialog: the type chosen in the dialog gives a bare name its extension,
// and an extension typed by hand stays.
TEST(QtUserPromptTest, SavedNameTakesTheChosenTypesExtension) {
    struct Case {
        const char* name;
        int type;
        const char* typed;
        const char* saved;
    };
    // Type indexes count from 0 in the export filter: text, csv, xml. A bare name takes the chosen
    // type's extension, and an extension typed in any case is kept.
    const Case cases[] = {{"csv, bare name", 1, "report", "report.csv"},
                          {"xml, bare name", 2, "report", "report.xml"},
                          {"text, bare name", 0, "report", "report.txt"},
                          {"csv, xml typed", 1, "report.xml", "report.xml"},
                          {"text, csv typed in capitals", 0, "REPORT.CSV", "REPORT.CSV"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QtUserPrompt prompt(TheLocalSettings());
        const FileChoice choice = ExportFileChoice();

        QString chosenType;
        const auto watch = test::WhenModal<QFileDialog>([&](QFileDialog* dialog) {
            // The directory is set so the saved name can be compared with a known path.
            dialog->setDirectory(dir.path());
            dialog->selectNameFilter(dialog->nameFilters().value(c.type));
            chosenType = dialog->selectedNameFilter();
            // The type is chosen before typing into the dialog's own name field. Return then
            // accepts as a user would.
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                name->clear();
                QTest::keyClicks(name, QString::fromUtf8(c.typed));
                QTest::keyClick(name, Qt::Key_Return);
            }
            // A dialog that did not take the name must not hold up the test.
            if (dialog->isVisible())
                dialog->reject();
        });
        const std::optional<QString> chosen = prompt.ChooseFile(choice);
        // The chosen type must be the translated filter at the same index.
        EXPECT_EQ(chosenType,
                  QtFileFilter(choice.filter).split(QStringLiteral(";;")).value(c.type));
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, QDir(dir.path()).filePath(QString::fromUtf8(c.saved)));
    }
}

// SetWaitCursor(true) sets a wait override cursor. A dialog removes it while open, and it comes
// back once the dialog closes.
TEST(QtUserPromptTest, WaitCursorStepsAsideForDialogs) {
    QtUserPrompt prompt(TheLocalSettings());
    auto waiting = [] {
        return QApplication::overrideCursor() &&
               QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    };
    prompt.SetWaitCursor(true);
    EXPECT_TRUE(waiting());

    // Starts true, so the callback must actually find no override cursor.
    bool waitingDuringDialog = true;
    const auto watch = test::WhenModal<QMessageBox>([&](QMessageBox* box) {
        waitingDuringDialog = QApplication::overrideCursor() != nullptr;
        box->button(QMessageBox::Ok)->click();
    });
    prompt.MessageBox(QStringLiteral("Pause."), mb::Ok);
    EXPECT_FALSE(waitingDuringDialog);
    EXPECT_TRUE(waiting());

    // The core suspends its cursor around a dialog of its own and restores it afterwards.
    prompt.SetWaitCursor(false);
    EXPECT_FALSE(QApplication::overrideCursor());
    prompt.SetWaitCursor(true);
    EXPECT_TRUE(waiting());
    prompt.SetWaitCursor(false);
    EXPECT_FALSE(QApplication::overrideCursor());

    // Nested scopes: the cursor goes with the outer one.
    prompt.SetWaitCursor(true);
    prompt.SetWaitCursor(true);
    prompt.SetWaitCursor(false);
    EXPECT_TRUE(waiting());
    prompt.SetWaitCursor(false);
    EXPECT_FALSE(QApplication::overrideCursor());
}

// Each of the prompt's dialogs is held open in the document while it waits, so that the refresh
// and the hotkey wait for it; the hold ends with the dialog, also when its owner is gone.
TEST(QtUserPromptTest, ADialogIsHeldWhileItWaits) {
    // The prompt makes a hold through the given function. The test expects a hold during the box
    // and the file choice, and none once the box has closed.
    QtUserPrompt prompt(TheLocalSettings());
    // A unique_ptr lets the count be destroyed while a dialog is open. The lambda captures holds
    // by reference and reads the pointer only when called.
    auto holds = std::make_unique<HoldCount>();
    prompt.SetDialogHold([&] { return holds->Hold(); });
    bool heldDuringBox = false;
    bool heldDuringFileChoice = false;
    const auto boxWatch = test::WhenModal<QMessageBox>([&](QMessageBox* box) {
        heldDuringBox = holds->IsHeld();
        box->button(QMessageBox::Ok)->click();
    });
    prompt.MessageBox(QStringLiteral("Pause."), mb::Ok);
    EXPECT_TRUE(heldDuringBox);
    EXPECT_FALSE(holds->IsHeld());

    const auto fileWatch = test::WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        heldDuringFileChoice = holds->IsHeld();
        holds.reset(); // the document goes while its question is open
        dialog->reject();
    });
    FileChoice choice;
    choice.mode = FileChoice::Mode::Open;
    // The call must still come back with nullopt after the count it held has gone.
    EXPECT_EQ(prompt.ChooseFile(choice), std::nullopt);
    EXPECT_TRUE(heldDuringFileChoice);
}

// HasMainWindow follows the window's life: deleting the widget turns it false again with no call
// to the prompt. ReportConnection reaches the hook only once one is set.
TEST(QtUserPromptTest, MainWindowAndConnectionHook) {
    QtUserPrompt prompt(TheLocalSettings());
    EXPECT_FALSE(prompt.HasMainWindow());
    prompt.ReportConnection(ConnectionState::Retrying); // no hook yet: nothing happens

    auto* mainWindow = new QWidget;
    prompt.SetMainWindow(mainWindow);
    EXPECT_TRUE(prompt.HasMainWindow());
    QList<ConnectionState> states;
    // The hook receives each reported state in order.
    prompt.SetConnectionHook([&](ConnectionState state) { states.append(state); });
    prompt.ReportConnection(ConnectionState::NotConnected);
    EXPECT_EQ(states, QList<ConnectionState>{ConnectionState::NotConnected});

    delete mainWindow;
    EXPECT_FALSE(prompt.HasMainWindow());
}

// The file scheme is routed to catcher.open for the call and then released, so no program opens
// the file. The path must arrive as a local-file URL.
TEST(QtUserPromptTest, ShowTextFileOpensLocalFile) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QtUserPrompt prompt(TheLocalSettings());
    prompt.ShowTextFile(QStringLiteral("/tmp/Quillon.dump.txt"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(catcher.opened,
              QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/Quillon.dump.txt"))});
}

// The help button must open the guide at its First start section, read as the text of the block
// holding the cursor. If the guide is not found, shownSection stays empty and the check fails.
TEST(QtUserPromptTest, WorkflowHelpOpensTheGuideAtTheFirstStart) {
    QtUserPrompt prompt(TheLocalSettings());
    QString shownSection;
    const auto watch = test::WhenModal<CSelectWorkflowDialog>([&](CSelectWorkflowDialog* dialog) {
        dialog->findChild<QPushButton*>(QStringLiteral("helpButton"))->click();
        if (auto* guide = dialog->findChild<QTextBrowser*>(QStringLiteral("guide")))
            shownSection = guide->textCursor().block().text();
        dialog->accept();
    });
    prompt.SelectWorkflow(0);
    EXPECT_EQ(shownSection, QStringLiteral("First start"));
}

} // namespace
} // namespace quil

#include "QtUserPromptTest.moc"
