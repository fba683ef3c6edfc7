/*
 * Tests QtUserPrompt's user questions: message boxes built from mb style bits, hints, the retry
 * dialog, the password question, file dialogs and the filter strings they take, the wait cursor,
 * the main window with its connection hook, and opening files and help. Each modal question is
 * answered by a test::WhenModal callback that records what the dialog shows and then clicks, types
 * or rejects. After the prompt call returns, the test compares those records and the call's
 * result. Several records start at values the dialog would not give, so a callback that never ran
 * fails the comparisons.
 */
#include "ModalDriver.h"
#include "ui/dialogs/DBRetryDialog.h"
#include "ui/dialogs/PasswordDialog.h"
#include "ui/dialogs/QtUserPrompt.h"
#include "ui/dialogs/SelectWorkflowDialog.h"
#include "ui/frame/MainFrameCommands.h"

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

using namespace quil;

// QFETCH and the data columns need these QMessageBox enum and flag types registered as metatypes.
Q_DECLARE_METATYPE(QMessageBox::StandardButtons)
Q_DECLARE_METATYPE(QMessageBox::StandardButton)
Q_DECLARE_METATYPE(QMessageBox::Icon)

// Receives what the prompt hands to the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this slot by its name, passing the URL it was asked to open.
    void open(const QUrl& url) { opened.append(url); }
};

class QtUserPromptTest : public QObject {
    Q_OBJECT
private slots:
    void translatesFileFilters_data();
    void translatesFileFilters();
    void messageBoxShowsStyleAndReturnsAnswer_data();
    void messageBoxShowsStyleAndReturnsAnswer();
    void foreignTextIsShownAsPlainText_data();
    void foreignTextIsShownAsPlainText();
    void failureDetailsOpenOnRequest_data();
    void failureDetailsOpenOnRequest();
    void retryDialogFollowsRequest_data();
    void retryDialogFollowsRequest();
    void passwordIsAskedHiddenAndHandedBackOnce_data();
    void passwordIsAskedHiddenAndHandedBackOnce();
    void chooseFileAppliesChoice_data();
    void chooseFileAppliesChoice();
    void chooseFileCancelledGivesNothing();
    void savedNameTakesTheChosenTypesExtension_data();
    void savedNameTakesTheChosenTypesExtension();
    void waitCursorStepsAsideForDialogs();
    void mainWindowAndConnectionHook();
    void showTextFileOpensLocalFile();
    void workflowHelpOpensTheGuideAtTheFirstStart();
};

void QtUserPromptTest::translatesFileFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    // Filters arrive as description|pattern pairs ending in "||". Each pair becomes "description
    // (patterns)", and pairs are joined with ";;".
    QTest::newRow("database pairs") << "*.quil|*.quil|*.mdb|*.mdb||"
                                    << "*.quil (*.quil);;*.mdb (*.mdb)";
    // A description that already names its patterns in parentheses is kept as it is, with nothing
    // appended.
    QTest::newRow("description names patterns") << "Quillon database (*.quil)|*.quil||"
                                                << "Quillon database (*.quil)";
    // Patterns separated by ';' in the source are listed with spaces.
    QTest::newRow("several patterns") << "Text files|*.txt;*.csv||"
                                      << "Text files (*.txt *.csv)";
    QTest::newRow("no terminator") << "XML|*.xml"
                                   << "XML (*.xml)";
    QTest::newRow("empty") << ""
                           << "";
    // A description with no pattern after it is dropped, leaving an empty filter.
    QTest::newRow("description without pattern") << "Dangling"
                                                 << "";
}

void QtUserPromptTest::translatesFileFilters() {
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    QCOMPARE(QtFileFilter(filter), expected);
}

void QtUserPromptTest::messageBoxShowsStyleAndReturnsAnswer_data() {
    QTest::addColumn<unsigned>("style");
    QTest::addColumn<QMessageBox::StandardButtons>("buttons");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<int>("first"); // the button that must be the default
    QTest::addColumn<int>("press"); // a standard button, or 0 for Escape
    QTest::addColumn<int>("expected");
    using B = QMessageBox;
    // Style bits map to QMessageBox buttons and icons. mb::IconError shows as Critical, and the
    // first button is the default unless DefaultSecond is set.
    QTest::newRow("ok") << (mb::Ok | mb::IconInformation) << B::StandardButtons(B::Ok)
                        << B::Information << int(B::Ok) << int(B::Ok) << answer::Ok;
    QTest::newRow("ok/cancel, cancel")
        << (mb::OkCancel | mb::IconWarning) << (B::Ok | B::Cancel) << B::Warning << int(B::Ok)
        << int(B::Cancel) << answer::Cancel;
    QTest::newRow("ok/cancel, escape")
        << mb::OkCancel << (B::Ok | B::Cancel) << B::NoIcon << int(B::Ok) << 0 << answer::Cancel;
    QTest::newRow("yes/no/cancel, no")
        << (mb::YesNoCancel | mb::IconQuestion) << (B::Yes | B::No | B::Cancel) << B::Question
        << int(B::Yes) << int(B::No) << answer::No;
    QTest::newRow("yes/no, yes") << (mb::YesNo | mb::IconError) << (B::Yes | B::No) << B::Critical
                                 << int(B::Yes) << int(B::Yes) << answer::Yes;
    QTest::newRow("yes/no, foreground, no")
        << (mb::YesNo | mb::IconQuestion | mb::SetForeground) << (B::Yes | B::No) << B::Question
        << int(B::Yes) << int(B::No) << answer::No;
    QTest::newRow("yes/no with No the default, enter")
        << (mb::YesNo | mb::DefaultSecond) << (B::Yes | B::No) << B::NoIcon << int(B::No)
        << int(B::No) << answer::No;
    QTest::newRow("retry/cancel, retry")
        << (mb::RetryCancel | mb::IconWarning) << (B::Retry | B::Cancel) << B::Warning
        << int(B::Retry) << int(B::Retry) << answer::Retry;
}

void QtUserPromptTest::messageBoxShowsStyleAndReturnsAnswer() {
    QFETCH(unsigned, style);
    QFETCH(QMessageBox::StandardButtons, buttons);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(int, first);
    QFETCH(int, press);
    QFETCH(int, expected);

    QtUserPrompt prompt;
    QMessageBox::StandardButtons shownButtons;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    QString caption, text;
    bool firstIsDefault = false;
    const auto watch = test::WhenModal<QMessageBox>([&](QMessageBox* box) {
        shownButtons = box->standardButtons();
        shownIcon = box->icon();
        caption = box->windowTitle();
        text = box->text();
        firstIsDefault = box->defaultButton() != nullptr &&
                         box->defaultButton() == box->button(QMessageBox::StandardButton(first));
        if (press == 0)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(QMessageBox::StandardButton(press))->click();
    });
    const int result = prompt.MessageBox(QStringLiteral("Something to say."), style);
    QCOMPARE(result, expected);
    QCOMPARE(shownButtons, buttons);
    QCOMPARE(shownIcon, icon);
    // The caption is the program name in every row, whatever the style.
    QCOMPARE(caption, QStringLiteral("Quillon"));
    QCOMPARE(text, QStringLiteral("Something to say."));
    QVERIFY(firstIsDefault);
}

void QtUserPromptTest::foreignTextIsShownAsPlainText_data() {
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("label"); // the object name of the label that shows the text
    // The standard message box names its text label qt_msgbox_label. The hint and retry dialogs
    // use messageText.
    QTest::newRow("message box") << QStringLiteral("message") << QStringLiteral("qt_msgbox_label");
    QTest::newRow("hint") << QStringLiteral("hint") << QStringLiteral("messageText");
    QTest::newRow("retry dialog") << QStringLiteral("retry") << QStringLiteral("messageText");
}

// A file name or a text from the shared database that looks like markup shows as it is: a
// link in it must not become a link in the dialog.
void QtUserPromptTest::foreignTextIsShownAsPlainText() {
    QFETCH(QString, asked);
    QFETCH(QString, label);
    const QString text =
        QStringLiteral("Move \"<a href='file:///etc/passwd'>report.pdf</a>\" to the trash?");
    QtUserPrompt prompt;
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    const auto watch = test::WhenModal<QDialog>([&](QDialog* dialog) {
        // A label that is not found leaves format at AutoText and shown empty, and both
        // comparisons then fail.
        if (const auto* found = dialog->findChild<QLabel*>(label)) {
            format = found->textFormat();
            shown = found->text();
        }
        // Rejecting ends each of the three kinds of dialog without choosing an answer.
        dialog->reject();
    });
    if (asked == QLatin1String("message")) {
        prompt.MessageBox(text, mb::OkCancel);
    } else if (asked == QLatin1String("hint")) {
        HintRequest request;
        request.text = text;
        request.firstButton = QStringLiteral("OK");
        prompt.Hint(request);
    } else {
        RetryRequest request;
        request.message = text;
        prompt.RetryDialog(request);
    }
    QCOMPARE(shown, text);
    QCOMPARE(format, Qt::PlainText);
}

void QtUserPromptTest::failureDetailsOpenOnRequest_data() {
    QTest::addColumn<QString>("details");
    QTest::newRow("a record dump") << QStringLiteral(
        "Database error record dump for hr = 0x80040e14\nDatabase error record dump end\n");
    // Without details the box must show no detailed text, so no details button has anything to
    // open.
    QTest::newRow("none") << QString();
}

// The box says what happened; the codes and records wait behind its details button.
void QtUserPromptTest::failureDetailsOpenOnRequest() {
    QFETCH(QString, details);
    QtUserPrompt prompt;
    QString text, shownDetails;
    const auto watch = test::WhenModal<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        shownDetails = box->detailedText();
        box->button(QMessageBox::Yes)->click();
    });
    const int result = prompt.DetailedMessageBox(
        QStringLiteral("The database file reported: database is locked"), details, mb::YesNo);
    QCOMPARE(result, answer::Yes);
    QCOMPARE(text, QStringLiteral("The database file reported: database is locked"));
    QCOMPARE(shownDetails, details);
}

void QtUserPromptTest::retryDialogFollowsRequest_data() {
    QTest::addColumn<bool>("ownedByMainWindow");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("expected");
    QTest::newRow("owned, retry") << true << "retryButton" << answer::Retry;
    QTest::newRow("owned, cancel") << true << "cancelButton" << answer::Cancel;
    QTest::newRow("without owner, retry") << false << "retryButton" << answer::Retry;
}

void QtUserPromptTest::retryDialogFollowsRequest() {
    QFETCH(bool, ownedByMainWindow);
    QFETCH(QString, button);
    QFETCH(int, expected);
    QWidget mainWindow;
    mainWindow.show();
    QtUserPrompt prompt;
    prompt.SetMainWindow(&mainWindow);

    RetryRequest request;
    request.countdownSeconds = 60;
    request.message = QStringLiteral("The database is currently locked: backup.");
    request.icon = RetryIcon::Error;
    request.ownerFlashCount = 20;
    request.hideWithOwner = true;
    request.ownedByMainWindow = ownedByMainWindow;

    // Starts as the main window, so the unowned row passes only if the callback saw a parentless
    // dialog.
    QWidget* parent = &mainWindow;
    QString message;
    int flashCount = -1;
    const auto watch = test::WhenModal<CDBRetryDialog>([&](CDBRetryDialog* dialog) {
        parent = dialog->parentWidget();
        message = dialog->findChild<QLabel*>(QStringLiteral("messageText"))->text();
        flashCount = dialog->OwnerFlashCount();
        dialog->findChild<QPushButton*>(button)->click();
    });
    QCOMPARE(prompt.RetryDialog(request), expected);
    QCOMPARE(parent, ownedByMainWindow ? &mainWindow : nullptr);
    QCOMPARE(message, request.message);
    // The request's 20 flashes arrive as 40 on the dialog, the same doubling SetOwnerFlashCount
    // shows in the retry dialog tests.
    QCOMPARE(flashCount, 40);
}

void QtUserPromptTest::passwordIsAskedHiddenAndHandedBackOnce_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("ok") << true;
    QTest::newRow("cancel") << false;
}

// The dialog shows where and as whom, hides what is typed, and a second question starts
// empty: nothing of the first answer stays behind.
void QtUserPromptTest::passwordIsAskedHiddenAndHandedBackOnce() {
    QFETCH(bool, accept);
    const std::optional<QString> expected =
        accept ? std::optional<QString>(QStringLiteral("tr0ub4dor")) : std::nullopt;
    QWidget mainWindow;
    mainWindow.show();
    QtUserPrompt prompt;
    prompt.SetMainWindow(&mainWindow);
    const QString address = QStringLiteral("postgresql://anna@db.example.com/team");

    // Two rounds on one prompt: the second dialog must also start with an empty field, so nothing
    // of the first answer stays behind.
    for (int round = 0; round < 2; ++round) {
        QString shownAddress;
        QString shownUser;
        // Starts as non-empty text, so a callback that never ran cannot pass the empty-field
        // check.
        QString before = QStringLiteral("unread");
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        const auto watch = test::WhenModal<CPasswordDialog>([&](CPasswordDialog* dialog) {
            shownAddress = dialog->findChild<QLabel*>(QStringLiteral("address"))->text();
            shownUser = dialog->findChild<QLabel*>(QStringLiteral("user"))->text();
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("passwordEdit"));
            echo = edit->echoMode();
            before = edit->text();
            QTest::keyClicks(edit, QStringLiteral("tr0ub4dor"));
            // When QUILLON_GRAB holds a file path, a picture of the filled-in dialog is saved
            // there before it closes.
            if (qEnvironmentVariableIsSet("QUILLON_GRAB"))
                dialog->grab().save(qEnvironmentVariable("QUILLON_GRAB"));
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        // Accepting returns exactly the typed text, and rejecting returns no value, in both
        // rounds.
        QCOMPARE(prompt.AskPassword(address, QStringLiteral("anna")), expected);
        QCOMPARE(shownAddress, address);
        QCOMPARE(shownUser, QStringLiteral("anna"));
        QCOMPARE(echo, QLineEdit::Password);
        QCOMPARE(before, QString());
    }
}

void QtUserPromptTest::chooseFileAppliesChoice_data() {
    QTest::addColumn<bool>("overwritePrompt");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("asked");
    QTest::newRow("new file") << true << false << false;
    QTest::newRow("existing file, prompt") << true << true << true;
    QTest::newRow("existing file, no prompt") << false << true << false;
}

void QtUserPromptTest::chooseFileAppliesChoice() {
    QFETCH(bool, overwritePrompt);
    QFETCH(bool, exists);
    QFETCH(bool, asked);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The initial name has no extension and the default suffix is quil, so the accepted path must
    // end up as defects.quil.
    const QString target = dir.filePath(QStringLiteral("defects.quil"));
    if (exists) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    QtUserPrompt prompt;
    FileChoice choice;
    choice.mode = FileChoice::Mode::Save;
    choice.initialName = dir.filePath(QStringLiteral("defects"));
    choice.filter = QStringLiteral("*.quil|*.quil|*.mdb|*.mdb||");
    choice.defaultSuffix = QStringLiteral("quil");
    choice.overwritePrompt = overwritePrompt;

    QStringList filters;
    QString suffix;
    bool wasAsked = false;
    const auto watch = test::WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        suffix = dialog->defaultSuffix();
        // The overwrite question opens inside accept(), so its watcher must exist before accept()
        // is called and live until it returns. It answers Yes, so the save goes ahead.
        const auto question = test::WhenModal<QMessageBox>([&](QMessageBox* box) {
            wasAsked = true;
            box->button(QMessageBox::Yes)->click();
        });
        static_cast<QDialog*>(dialog)->accept(); // as the Save button does
    });
    const std::optional<QString> chosen = prompt.ChooseFile(choice);
    QCOMPARE(filters,
             (QStringList{QStringLiteral("*.quil (*.quil)"), QStringLiteral("*.mdb (*.mdb)")}));
    QCOMPARE(suffix, QStringLiteral("quil"));
    // The question is asked only when the file exists and overwritePrompt is set.
    QCOMPARE(wasAsked, asked);
    QVERIFY(chosen.has_value());
    QCOMPARE(*chosen, target);
}

void QtUserPromptTest::chooseFileCancelledGivesNothing() {
    QtUserPrompt prompt;
    FileChoice choice;
    choice.filter = QStringLiteral("*.quil|*.quil||");
    // Starts at AnyFile, so only a dialog really set to ExistingFile passes.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    const auto watch = test::WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        mode = dialog->fileMode();
        dialog->reject();
    });
    QCOMPARE(prompt.ChooseFile(choice), std::nullopt);
    // A choice left in its default mode opens an existing file, and rejecting it gives no value.
    QCOMPARE(mode, QFileDialog::ExistingFile);
}

void QtUserPromptTest::savedNameTakesTheChosenTypesExtension_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    // The type indexes follow ExportFileChoice's filter order: 0 for text, 1 for CSV and 2 for
    // XML.
    QTest::newRow("csv, bare name") << 1 << "report"
                                    << "report.csv";
    QTest::newRow("xml, bare name") << 2 << "report"
                                    << "report.xml";
    QTest::newRow("text, bare name") << 0 << "report"
                                     << "report.txt";
    QTest::newRow("csv, xml typed") << 1 << "report.xml"
                                    << "report.xml";
    // An extension typed by hand stays exactly as typed, case included, even when it belongs to
    // another type than the one chosen.
    QTest::newRow("text, csv typed in capitals") << 0 << "REPORT.CSV"
                                                 << "REPORT.CSV";
}

// The export's save dialog: the type chosen in the dialog gives a bare name its extension,
// and an extension typed by hand stays.
void QtUserPromptTest::savedNameTakesTheChosenTypesExtension() {
    QFETCH(int, type);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QtUserPrompt prompt;
    const FileChoice choice = ExportFileChoice();

    QString chosenType;
    const auto watch = test::WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        dialog->setDirectory(dir.path());
        // The filter is picked by index from the dialog's own list, and the text of the chosen
        // filter is kept to check that the index matched.
        dialog->selectNameFilter(dialog->nameFilters().value(type));
        chosenType = dialog->selectedNameFilter();
        // fileNameEdit is the name field of Qt's own file dialog. Typing into it and pressing
        // Return saves the way a user would.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            name->clear();
            QTest::keyClicks(name, typed);
            QTest::keyClick(name, Qt::Key_Return);
        }
        // A dialog that did not take the name must not hold up the test.
        if (dialog->isVisible())
            dialog->reject();
    });
    const std::optional<QString> chosen = prompt.ChooseFile(choice);
    // The chosen filter must be the same entry of the translated filter string.
    QCOMPARE(chosenType, QtFileFilter(choice.filter).split(QStringLiteral(";;")).value(type));
    QVERIFY(chosen.has_value());
    QCOMPARE(*chosen, QDir(dir.path()).filePath(saved));
}

void QtUserPromptTest::waitCursorStepsAsideForDialogs() {
    QtUserPrompt prompt;
    // True only while an override cursor exists and has the wait shape.
    auto waiting = [] {
        return QApplication::overrideCursor() &&
               QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    };
    prompt.SetWaitCursor(true);
    QVERIFY(waiting());

    bool waitingDuringDialog = true;
    const auto watch = test::WhenModal<QMessageBox>([&](QMessageBox* box) {
        // Any override cursor at all counts here, not only the wait shape.
        waitingDuringDialog = QApplication::overrideCursor() != nullptr;
        box->button(QMessageBox::Ok)->click();
    });
    prompt.MessageBox(QStringLiteral("Pause."), mb::Ok);
    QVERIFY(!waitingDuringDialog);
    // Once the dialog closes, the wait cursor is back.
    QVERIFY(waiting());

    // The core suspends its cursor around a dialog of its own and restores it afterwards.
    prompt.SetWaitCursor(false);
    QVERIFY(!QApplication::overrideCursor());
    prompt.SetWaitCursor(true);
    QVERIFY(waiting());
    prompt.SetWaitCursor(false);
    QVERIFY(!QApplication::overrideCursor());

    // Nested scopes: the cursor goes with the outer one.
    prompt.SetWaitCursor(true);
    prompt.SetWaitCursor(true);
    prompt.SetWaitCursor(false);
    // Two true calls need two false calls: after the first false the cursor stays.
    QVERIFY(waiting());
    prompt.SetWaitCursor(false);
    QVERIFY(!QApplication::overrideCursor());
}

void QtUserPromptTest::mainWindowAndConnectionHook() {
    QtUserPrompt prompt;
    QVERIFY(!prompt.HasMainWindow());
    prompt.ReportConnection(ConnectionState::Retrying); // no hook yet: nothing happens

    auto* mainWindow = new QWidget;
    prompt.SetMainWindow(mainWindow);
    QVERIFY(prompt.HasMainWindow());
    QList<ConnectionState> states;
    prompt.SetConnectionHook([&](ConnectionState state) { states.append(state); });
    prompt.ReportConnection(ConnectionState::NotConnected);
    QCOMPARE(states, QList<ConnectionState>{ConnectionState::NotConnected});

    delete mainWindow;
    // Deleting the widget alone is enough for HasMainWindow to turn false. The prompt is not told.
    QVERIFY(!prompt.HasMainWindow());
}

void QtUserPromptTest::showTextFileOpensLocalFile() {
    UrlCatcher catcher;
    // Routes file: URLs to the catcher, so nothing opens on the desktop. The handler is removed
    // before the check, so a failed comparison leaves no handler behind.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QtUserPrompt prompt;
    prompt.ShowTextFile(QStringLiteral("/tmp/Quillon.dump.txt"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(catcher.opened,
             QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/Quillon.dump.txt"))});
}

void QtUserPromptTest::workflowHelpOpensTheGuideAtTheFirstStart() {
    QtUserPrompt prompt;
    QString shownSection;
    const auto watch = test::WhenModal<CSelectWorkflowDialog>([&](CSelectWorkflowDialog* dialog) {
        // The help button must move the guide's cursor to the block titled First start. A missing
        // guide leaves shownSection empty and fails the check.
        dialog->findChild<QPushButton*>(QStringLiteral("helpButton"))->click();
        if (auto* guide = dialog->findChild<QTextBrowser*>(QStringLiteral("guide")))
            shownSection = guide->textCursor().block().text();
        // Accepting ends the workflow dialog. Its result is not checked here.
        dialog->accept();
    });
    prompt.SelectWorkflow(0);
    QCOMPARE(shownSection, QStringLiteral("First start"));
}

QTEST_MAIN(QtUserPromptTest)
#include "tst_QtUserPrompt.moc"
