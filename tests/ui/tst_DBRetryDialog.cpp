/*
 * Drives the database retry dialog both directly and through exec(). It covers the caption, texts
 * and buttons, the icon choice, the half-second countdown that ends with kCountdownExpired,
 * flashing of the owner window, and how the dialog hides, minimises and comes back with its owner.
 * Most tests call Initialise and then Tick by hand, so the countdown advances one step per call
 * without waiting for a timer. The tests that run exec() post single-shot timers that act while
 * its modal loop runs. RecordingRetryDialog overrides FlashOwner so that each flash lands in a
 * list instead of reaching the desktop.
 */
#include "ui/dialogs/DBRetryDialog.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

using quil::CDBRetryDialog;
using quil::RetryIcon;

namespace {

// Records the owner's flashes instead of asking the desktop for attention.
class RecordingRetryDialog : public CDBRetryDialog {
public:
    using CDBRetryDialog::CDBRetryDialog;
    // Holds one entry per FlashOwner call, in call order. The flash tests compare the whole list,
    // so both the count and the order of inversions and restores matter.
    QList<bool> flashes; // true: inverted, false: restored

protected:
    void FlashOwner(bool inverted) override { flashes.append(inverted); }
};

// Finds the countdown label by its object name, so the dialog must keep that name for these checks
// to find it.
QString Countdown(const CDBRetryDialog& dialog) {
    return dialog.findChild<QLabel*>(QStringLiteral("countdownText"))->text();
}

QPushButton* Button(const CDBRetryDialog& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(QLatin1String(name));
}

} // namespace

class DBRetryDialogTest : public QObject {
    Q_OBJECT
private slots:
    void showsCaptionAndTexts_data();
    void showsCaptionAndTexts();
    void showsChosenIcon_data();
    void showsChosenIcon();
    void countsDownAndExpiresWithRetryCode_data();
    void countsDownAndExpiresWithRetryCode();
    void expiresByItsOwnTimer();
    void flashesOwnerForDoubledCount_data();
    void flashesOwnerForDoubledCount();
    void stopsFlashingOnceActive();
    void buttonsAndEscapeEndWithTheirCodes_data();
    void buttonsAndEscapeEndWithTheirCodes();
    void hidesWithAbsentOwner_data();
    void hidesWithAbsentOwner();
    void waitsUnseenUntilOwnerReturns();
    void minimiseTakesOwnerAlongAndRestoreBringsBoth();
    void destructionShowsOwnerAgain_data();
    void destructionShowsOwnerAgain();
};

void DBRetryDialogTest::showsCaptionAndTexts_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // An empty message makes the dialog fall back to its built-in text. A given message is shown
    // unchanged.
    QTest::newRow("built-in")
        << QString()
        << QStringLiteral("The database is in use by another user. The operation cannot be "
                          "completed at this time.\n\nPress \"Retry\" to try the operation "
                          "again or\n\"Cancel\" to abort the current operation.");
    QTest::newRow("given") << QStringLiteral("The database is currently locked: backup.")
                           << QStringLiteral("The database is currently locked: backup.");
}

void DBRetryDialogTest::showsCaptionAndTexts() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    CDBRetryDialog dialog(180, nullptr, message);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Quillon - Notification"));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("messageText"))->text(), shown);
    QCOMPARE(Button(dialog, "retryButton")->text(), QStringLiteral("&Retry"));
    QVERIFY(Button(dialog, "retryButton")->isDefault());
    QCOMPARE(Button(dialog, "cancelButton")->text(), QStringLiteral("Cancel"));
    // The countdown text is read only after Initialise, with the full 180 seconds still left.
    dialog.Initialise();
    QCOMPARE(Countdown(dialog), QStringLiteral("Automatically retrying in 180 sec."));
}

void DBRetryDialogTest::showsChosenIcon_data() {
    QTest::addColumn<bool>("setIcon");
    QTest::addColumn<RetryIcon>("icon");
    QTest::addColumn<int>("expected");
    // This row passes Error but never calls SetIcon, so the information icon must be the dialog's
    // default.
    QTest::newRow("default") << false << RetryIcon::Error << int(QStyle::SP_MessageBoxInformation);
    QTest::newRow("information") << true << RetryIcon::Information
                                 << int(QStyle::SP_MessageBoxInformation);
    QTest::newRow("error") << true << RetryIcon::Error << int(QStyle::SP_MessageBoxCritical);
}

void DBRetryDialogTest::showsChosenIcon() {
    QFETCH(bool, setIcon);
    QFETCH(RetryIcon, icon);
    QFETCH(int, expected);
    CDBRetryDialog dialog(3, nullptr, QString());
    if (setIcon)
        dialog.SetIcon(icon);
    dialog.Initialise();
    const QPixmap shown = dialog.findChild<QLabel*>(QStringLiteral("icon"))->pixmap();
    // The expected pixmap is drawn by the dialog's own style at the shown pixmap's size, so the
    // image comparison does not depend on the theme's icon sizes.
    const QPixmap wanted = dialog.style()
                               ->standardIcon(QStyle::StandardPixmap(expected), nullptr, &dialog)
                               .pixmap(shown.size());
    QVERIFY(!shown.isNull());
    QCOMPARE(shown.toImage(), wanted.toImage());
}

void DBRetryDialogTest::countsDownAndExpiresWithRetryCode_data() {
    QTest::addColumn<int>("seconds");
    QTest::newRow("1 s") << 1;
    QTest::newRow("3 s") << 3;
    QTest::newRow("180 s") << 180;
}

void DBRetryDialogTest::countsDownAndExpiresWithRetryCode() {
    QFETCH(int, seconds);
    CDBRetryDialog dialog(seconds, nullptr, QString());
    dialog.Initialise();
    // Each second is two ticks, so 3 seconds start with 6 remaining ticks.
    QCOMPARE(dialog.RemainingTicks(), seconds * 2);
    for (int tick = 1; tick < seconds * 2; ++tick) {
        dialog.Tick();
        // result() stays 0 while ticks remain, because the dialog has not finished yet.
        QCOMPARE(dialog.result(), 0);
        // The display follows whole seconds: it changes on even ticks only.
        const int shownSeconds = (seconds * 2 - tick + 1) / 2;
        QCOMPARE(Countdown(dialog),
                 QStringLiteral("Automatically retrying in %1 sec.").arg(shownSeconds));
    }
    dialog.Tick();
    QCOMPARE(dialog.result(), CDBRetryDialog::kCountdownExpired);
    // The expiring tick also updates the label, to 0.
    QCOMPARE(Countdown(dialog), QStringLiteral("Automatically retrying in 0 sec."));
}

void DBRetryDialogTest::expiresByItsOwnTimer() {
    CDBRetryDialog dialog(1, nullptr, QString());
    QElapsedTimer clock;
    clock.start();
    // No Initialise or Tick call is made here, so the dialog's own timer has to run the countdown
    // inside exec().
    QCOMPARE(dialog.exec(), CDBRetryDialog::kCountdownExpired);
    // Two ticks of 500 ms; generous on the upper side for a loaded machine.
    QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
}

void DBRetryDialogTest::flashesOwnerForDoubledCount_data() {
    QTest::addColumn<int>("flashCount");
    QTest::addColumn<bool>("withOwner");
    QTest::addColumn<QList<bool>>("expected");
    // Three flashes double to six FlashOwner calls. Ten ticks give five inversions and one
    // restore, and then the count is used up.
    QTest::newRow("three") << 3 << true << QList<bool>{true, true, true, true, true, false};
    QTest::newRow("one") << 1 << true << QList<bool>{true, false};
    QTest::newRow("none") << 0 << true << QList<bool>{};
    // Without an owner nothing is flashed, even though a count is set.
    QTest::newRow("no owner") << 3 << false << QList<bool>{};
}

void DBRetryDialogTest::flashesOwnerForDoubledCount() {
    QFETCH(int, flashCount);
    QFETCH(bool, withOwner);
    QFETCH(QList<bool>, expected);
    QWidget owner;
    owner.show();
    RecordingRetryDialog dialog(30, withOwner ? &owner : nullptr, QString());
    dialog.SetOwnerFlashCount(flashCount);
    dialog.Initialise();
    // SetOwnerFlashCount doubles its argument, and each unit becomes one FlashOwner call in the
    // rows that have an owner.
    QCOMPARE(dialog.OwnerFlashCount(), flashCount * 2);
    for (int tick = 0; tick < 10; ++tick)
        dialog.Tick();
    QCOMPARE(dialog.flashes, expected);
    // After ten ticks the count is spent in every row, including the rows that flashed nothing.
    QCOMPARE(dialog.OwnerFlashCount(), 0);
}

void DBRetryDialogTest::stopsFlashingOnceActive() {
    QWidget owner;
    owner.show();
    RecordingRetryDialog dialog(30, &owner, QString());
    // Twenty doubled is forty ticks, far more than this test makes, so any stop here comes from
    // activation and not from the count running out.
    dialog.SetOwnerFlashCount(20);
    dialog.SetHideWithOwner(false);
    dialog.Initialise();
    dialog.Tick();
    QCOMPARE(dialog.flashes, QList<bool>{true});
    dialog.show();
    dialog.activateWindow();
    // Waits until the window system reports the dialog active. Otherwise the next tick could still
    // see it inactive and invert again.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.Tick();
    // Seen by the user: one last flash puts the caption back, and flashing ends.
    QCOMPARE(dialog.flashes, (QList<bool>{true, false}));
    QCOMPARE(dialog.OwnerFlashCount(), 0);
    dialog.Tick();
    // A further tick adds no flash once flashing has ended.
    QCOMPARE(dialog.flashes.size(), 2);
}

void DBRetryDialogTest::buttonsAndEscapeEndWithTheirCodes_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expected");
    // Enter gives Retry because Retry is the default button. Closing the window counts as Cancel,
    // like Escape.
    QTest::newRow("retry") << "retryButton" << CDBRetryDialog::kRetry;
    QTest::newRow("cancel") << "cancelButton" << CDBRetryDialog::kCancel;
    QTest::newRow("escape") << "escape" << CDBRetryDialog::kCancel;
    QTest::newRow("enter") << "enter" << CDBRetryDialog::kRetry;
    QTest::newRow("close") << "close" << CDBRetryDialog::kCancel;
}

void DBRetryDialogTest::buttonsAndEscapeEndWithTheirCodes() {
    QFETCH(QString, action);
    QFETCH(int, expected);
    CDBRetryDialog dialog(60, nullptr, QString());
    bool wasVisible = false;
    // The single shot fires 50 ms into exec()'s event loop, while the dialog is on screen. It is
    // tied to the dialog as context, so it cannot fire after the dialog is gone.
    QTimer::singleShot(50, &dialog, [&] {
        wasVisible = dialog.isVisible();
        if (action == QLatin1String("escape"))
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else if (action == QLatin1String("enter"))
            QTest::keyClick(&dialog, Qt::Key_Return);
        else if (action == QLatin1String("close"))
            dialog.close();
        else
            QTest::mouseClick(Button(dialog, qPrintable(action)), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), expected);
    QVERIFY(wasVisible);
    // exec() has returned, so the dialog has hidden itself.
    QVERIFY(!dialog.isVisible());
}

void DBRetryDialogTest::hidesWithAbsentOwner_data() {
    QTest::addColumn<QString>("ownerState");
    QTest::addColumn<bool>("hideWithOwner");
    QTest::addColumn<bool>("hidden");
    // The dialog hides only with the flag on and an owner that is hidden or minimised. A visible
    // owner, the flag turned off, or no owner at all leaves the dialog shown.
    QTest::newRow("owner hidden") << "hidden" << true << true;
    QTest::newRow("owner minimised") << "minimised" << true << true;
    QTest::newRow("owner visible") << "visible" << true << false;
    QTest::newRow("owner hidden, flag off") << "hidden" << false << false;
    QTest::newRow("no owner") << "none" << true << false;
}

void DBRetryDialogTest::hidesWithAbsentOwner() {
    QFETCH(QString, ownerState);
    QFETCH(bool, hideWithOwner);
    QFETCH(bool, hidden);
    QWidget owner;
    if (ownerState == QLatin1String("visible"))
        owner.show();
    else if (ownerState == QLatin1String("minimised"))
        owner.showMinimized();
    // A tool window of the owner goes and comes back with it.
    QWidget palette(&owner, Qt::Tool);
    // Only the minimised row shows the owner's tool window. The test then checks that it is not
    // visible while the dialog waits and is visible again once the owner returns.
    const bool paletteShown = ownerState == QLatin1String("minimised");
    palette.setVisible(paletteShown);
    CDBRetryDialog dialog(60, ownerState == QLatin1String("none") ? nullptr : &owner, QString());
    dialog.SetHideWithOwner(hideWithOwner);
    dialog.Initialise();
    QCOMPARE(dialog.IsHiddenWithOwner(), hidden);
    if (paletteShown)
        QVERIFY(!palette.isVisible());
    if (!hidden)
        return;
    // showNormal brings back a hidden owner as well as a minimised one. The dialog follows through
    // the event loop, so QTRY_VERIFY polls for it.
    owner.showNormal();
    QTRY_VERIFY(dialog.isVisible());
    QVERIFY(!dialog.IsHiddenWithOwner());
    // In the other hidden rows the tool window was never shown and must stay hidden.
    QCOMPARE(palette.isVisible(), paletteShown);
}

void DBRetryDialogTest::waitsUnseenUntilOwnerReturns() {
    QWidget owner;
    // SetHideWithOwner is never called and the owner is never shown, so this test relies on hiding
    // with the owner being on by default.
    CDBRetryDialog dialog(60, &owner, QString());
    bool wasUnseen = false;
    bool cameBack = false;
    // At 50 ms the dialog must be waiting unseen. Showing the owner at that point must bring the
    // dialog back by the 300 ms check.
    QTimer::singleShot(50, &dialog, [&] {
        wasUnseen = !dialog.isVisible() && dialog.IsHiddenWithOwner();
        owner.show(); // the user brings the main window back from the tray
    });
    QTimer::singleShot(300, &dialog, [&] {
        cameBack = dialog.isVisible();
        // Clicking Retry ends exec(), so the test does not wait for the 60-second countdown.
        Button(dialog, "retryButton")->click();
    });
    QCOMPARE(dialog.exec(), CDBRetryDialog::kRetry);
    QVERIFY(wasUnseen);
    QVERIFY(cameBack);
}

void DBRetryDialogTest::minimiseTakesOwnerAlongAndRestoreBringsBoth() {
    QWidget owner;
    owner.show();
    CDBRetryDialog dialog(60, &owner, QString());
    // Hiding with the owner is off, so a dialog hidden after minimising comes from the minimise
    // path alone.
    dialog.SetHideWithOwner(false);
    bool ownerMinimised = false;
    bool dialogHidden = false;
    bool restored = false;
    // The nested single shots give the window system 100 ms after each state change before the
    // next check runs.
    QTimer::singleShot(50, &dialog, [&] {
        dialog.setWindowState(Qt::WindowMinimized);
        QTimer::singleShot(100, &dialog, [&] {
            ownerMinimised = owner.isMinimized();
            dialogHidden = !dialog.isVisible();
            owner.setWindowState(Qt::WindowNoState);
            QTimer::singleShot(100, &dialog, [&] {
                restored = dialog.isVisible() && !dialog.isMinimized();
                Button(dialog, "cancelButton")->click();
            });
        });
    });
    QCOMPARE(dialog.exec(), CDBRetryDialog::kCancel);
    QVERIFY(ownerMinimised);
    QVERIFY(dialogHidden);
    QVERIFY(restored);
}

void DBRetryDialogTest::destructionShowsOwnerAgain_data() {
    QTest::addColumn<bool>("visibleAtStart");
    QTest::addColumn<bool>("visibleAfter");
    QTest::newRow("was visible") << true << true;
    QTest::newRow("was hidden") << false << false;
}

void DBRetryDialogTest::destructionShowsOwnerAgain() {
    QFETCH(bool, visibleAtStart);
    QFETCH(bool, visibleAfter);
    QWidget owner;
    // Initialise runs while the owner is in this starting state. The owner is then hidden, and
    // leaving the scope destroys the dialog, which shows the owner again only when it was visible
    // at the start.
    owner.setVisible(visibleAtStart);
    {
        CDBRetryDialog dialog(60, &owner, QString());
        dialog.SetHideWithOwner(false);
        dialog.Initialise();
        owner.hide();
    }
    QCOMPARE(owner.isVisible(), visibleAfter);
}

QTEST_MAIN(DBRetryDialogTest)
#include "tst_DBRetryDialog.moc"
