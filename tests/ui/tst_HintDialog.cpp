/*
 * Tests the hint dialog, both built alone and shown through ShowHint with a QtUserPrompt
 * installed. test::WhenModal callbacks inspect and answer the modal dialog. Every test starts and
 * ends with an empty list of suppressed hints, and with the prompt set or cleared, so a box
 * checked in one row cannot hide the hint in the next. The rows cover which two buttons each
 * message box style becomes, what Escape answers, and whether the "do not show again" box writes
 * the hint's number into the local settings.
 */
#include "ModalDriver.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "ui/dialogs/HintDialog.h"
#include "ui/dialogs/QtUserPrompt.h"
#include "workstation/LocalSettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace quil;

namespace {

// The tests compare the dialog's label with MessageText of this id, so the id must have a text.
constexpr MessageId kHint = msg::TrayIconOffer;

QPushButton* Button(QWidget* dialog, const char* name) {
    return dialog->findChild<QPushButton*>(QLatin1String(name));
}

} // namespace

class HintDialogTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void offersButtonsByStyle_data();
    void offersButtonsByStyle();
    void startsWithRequestedCheckState_data();
    void startsWithRequestedCheckState();
    void suppressedHintIsNotShown();

private:
    QtUserPrompt prompt_;
};

void HintDialogTest::init() {
    TheLocalSettings().hints.clear();
    // ShowHint needs an installed prompt to show anything. cleanup removes it again before the
    // member is destroyed.
    SetPrompt(&prompt_);
}

void HintDialogTest::cleanup() {
    SetPrompt(nullptr);
    TheLocalSettings().hints.clear();
}

void HintDialogTest::offersButtonsByStyle_data() {
    QTest::addColumn<unsigned>("style");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second"); // empty: hidden
    QTest::addColumn<QString>("action"); // "first", "second" or "escape"
    QTest::addColumn<bool>("check");
    QTest::addColumn<int>("expected");

    // Only two buttons exist. Styles with three answers or with Retry become OK/Cancel, and Escape
    // answers with the last button shown, which is OK when it stands alone.
    QTest::newRow("ok") << mb::Ok << "OK"
                        << ""
                        << "first" << false << answer::Ok;
    QTest::newRow("ok, escape") << mb::Ok << "OK"
                                << ""
                                << "escape" << true << answer::Ok;
    QTest::newRow("yes/no, yes") << mb::YesNo << "&Yes"
                                 << "&No"
                                 << "first" << false << answer::Yes;
    QTest::newRow("yes/no, no") << mb::YesNo << "&Yes"
                                << "&No"
                                << "second" << true << answer::No;
    QTest::newRow("yes/no, escape") << mb::YesNo << "&Yes"
                                    << "&No"
                                    << "escape" << true << answer::No;
    QTest::newRow("yes/no with icon") << (mb::YesNo | mb::IconQuestion) << "&Yes"
                                      << "&No"
                                      << "first" << false << answer::Yes;
    QTest::newRow("ok/cancel, cancel") << mb::OkCancel << "OK"
                                       << "Cancel"
                                       << "second" << false << answer::Cancel;
    QTest::newRow("yes/no/cancel becomes ok/cancel") << mb::YesNoCancel << "OK"
                                                     << "Cancel"
                                                     << "first" << true << answer::Ok;
    QTest::newRow("retry/cancel becomes ok/cancel, escape") << mb::RetryCancel << "OK"
                                                            << "Cancel"
                                                            << "escape" << false << answer::Cancel;
}

// Goes the whole way: the hint function picks the buttons, the dialog shows and answers them,
// and a checked box silences the hint.
void HintDialogTest::offersButtonsByStyle() {
    QFETCH(unsigned, style);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, action);
    QFETCH(bool, check);
    QFETCH(int, expected);

    QString caption, message, firstText, secondText;
    bool secondShown = true;
    bool checkedAtStart = true;
    // The callback reads every widget before it changes the box and answers, because the dialog
    // ends with the click or key.
    const auto watch = test::WhenModal([&](QWidget* dialog) {
        caption = dialog->windowTitle();
        message = dialog->findChild<QLabel*>(QStringLiteral("messageText"))->text();
        firstText = Button(dialog, "firstButton")->text();
        secondText = Button(dialog, "secondButton")->text();
        secondShown = Button(dialog, "secondButton")->isVisible();
        auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("doNotShowAgain"));
        checkedAtStart = box->isChecked();
        box->setChecked(check);
        if (action == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(
                Button(dialog, action == QLatin1String("first") ? "firstButton" : "secondButton"),
                Qt::LeftButton);
    });
    const int result = ShowHint(kHint, style, -1, false);

    QCOMPARE(result, expected);
    QCOMPARE(caption, QStringLiteral("Hint"));
    QCOMPARE(message, MessageText(kHint));
    QCOMPARE(firstText, first);
    QCOMPARE(secondShown, !second.isEmpty());
    if (!second.isEmpty())
        QCOMPARE(secondText, second);
    // ShowHint opens with the box unchecked in every row, whatever its style.
    QVERIFY(!checkedAtStart);
    // Only a checked box adds the hint's number to the suppressed list, and it does so for any
    // answer, Escape included.
    QCOMPARE(TheLocalSettings().hints.contains(Number(kHint)), check);
}

void HintDialogTest::startsWithRequestedCheckState_data() {
    QTest::addColumn<bool>("initiallyChecked");
    QTest::newRow("checked") << true;
    QTest::newRow("unchecked") << false;
}

void HintDialogTest::startsWithRequestedCheckState() {
    QFETCH(bool, initiallyChecked);
    HintRequest request;
    request.messageId = kHint;
    request.text = QStringLiteral("Some advice.");
    request.firstButton = QStringLiteral("OK");
    request.initiallyChecked = initiallyChecked;
    // Built straight from a request, the dialog takes the box's start state from initiallyChecked
    // and reports that state back when the box is not touched.
    CHintDialog dialog(request);
    dialog.show();
    auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("doNotShowAgain"));
    QCOMPARE(box->text(), QStringLiteral("Do not show this message again."));
    QCOMPARE(box->isChecked(), initiallyChecked);
    QTest::mouseClick(Button(&dialog, "firstButton"), Qt::LeftButton);
    QCOMPARE(dialog.Answer().result, answer::Ok);
    QCOMPARE(dialog.Answer().doNotShowAgain, initiallyChecked);
}

void HintDialogTest::suppressedHintIsNotShown() {
    // Marks the hint as suppressed before asking for it.
    TheLocalSettings().hints.append(Number(kHint));
    bool shown = false;
    const auto watch = test::WhenModal(
        [&](QWidget* dialog) {
            shown = true;
            QTest::keyClick(dialog, Qt::Key_Escape);
        },
        200);
    // With the hint suppressed, ShowHint returns the answer passed as its third argument without
    // opening a dialog.
    QCOMPARE(ShowHint(kHint, mb::YesNo, answer::Cancel, false), answer::Cancel);
    // Waits 300 ms, past the 200 given to the watcher, before concluding that no dialog came.
    QTest::qWait(300);
    QVERIFY(!shown);
}

QTEST_MAIN(HintDialogTest)
#include "tst_HintDialog.moc"
