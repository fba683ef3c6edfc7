/*
 * Tests the retry dialog shown while the database is busy: its texts and icon, a countdown of two
 * ticks per second that ends the dialog with kCountdownExpired, the flashing of its owner window,
 * and how it hides, minimises and comes back together with that owner. Most tests call Initialise
 * and then Tick directly, each call standing for one timer tick, without running an event loop.
 * The others run exec() and act on the modal dialog from single-shot timers. RecordingRetryDialog
 * overrides FlashOwner, so the flashes are recorded instead of reaching the desktop.
 */
#include "ui/dialogs/DBRetryDialog.h"
#include "support/QtPrinters.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace quil {
namespace {

// Records the owner's flashes instead of asking the desktop for attention.
class RecordingRetryDialog : public CDBRetryDialog {
public:
    using CDBRetryDialog::CDBRetryDialog;
    // One entry per FlashOwner call, in call order.
    QList<bool> flashes; // true: inverted, false: restored

protected:
    // Only the effect is replaced; the base class still decides when to call it.
    void FlashOwner(bool inverted) override { flashes.append(inverted); }
};

QString Countdown(const CDBRetryDialog& dialog) {
    return dialog.findChild<QLabel*>(QStringLiteral("countdownText"))->text();
}

QPushButton* Button(const CDBRetryDialog& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(QLatin1String(name));
}

TEST(DBRetryDialogTest, ShowsCaptionAndTexts) {
    struct Case {
        const char* name;
        QString message;
        QString shown;
    };
    // An empty message makes the dialog show its built-in text; a message that is given is shown
    // unchanged.
    const Case cases[] = {
        {"built-in", QString(),
         QStringLiteral("The database is in use by another user. The operation cannot be "
                        "completed at this time.\n\nPress \"Retry\" to try the operation "
                        "again or\n\"Cancel\" to abort the current operation.")},
        {"given", QStringLiteral("The database is currently locked: backup."),
         QStringLiteral("The database is currently locked: backup.")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDBRetryDialog dialog(180, nullptr, c.message);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Quillon - Notification"));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("messageText"))->text(), c.shown);
        EXPECT_EQ(Button(dialog, "retryButton")->text(), QStringLiteral("&Retry"));
        EXPECT_TRUE(Button(dialog, "retryButton")->isDefault());
        EXPECT_EQ(Button(dialog, "cancelButton")->text(), QStringLiteral("Cancel"));
        // The countdown text is checked only after Initialise, which shows the full 180 seconds.
        dialog.Initialise();
        EXPECT_EQ(Countdown(dialog), QStringLiteral("Automatically retrying in 180 sec."));
    }
}

TEST(DBRetryDialogTest, ShowsChosenIcon) {
    struct Case {
        const char* name;
        bool setIcon;
        RetryIcon icon;
        QStyle::StandardPixmap expected;
    };
    // In the "default" case the icon field is never used because SetIcon is not called, and the
    // dialog shows the information icon.
    const Case cases[] = {
        {"default", false, RetryIcon::Error, QStyle::SP_MessageBoxInformation},
        {"information", true, RetryIcon::Information, QStyle::SP_MessageBoxInformation},
        {"error", true, RetryIcon::Error, QStyle::SP_MessageBoxCritical}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDBRetryDialog dialog(3, nullptr, QString());
        if (c.setIcon)
            dialog.SetIcon(c.icon);
        dialog.Initialise();
        const QPixmap shown = dialog.findChild<QLabel*>(QStringLiteral("icon"))->pixmap();
        const QPixmap wanted =
            dialog.style()->standardIcon(c.expected, nullptr, &dialog).pixmap(shown.size());
        EXPECT_FALSE(shown.isNull());
        EXPECT_TRUE(shown.toImage() == wanted.toImage());
    }
}

// With 3 seconds there are 6 ticks. After tick 1 the display shows (6 - 1 + 1) / 2 = 3, after
// ticks 2 and 3 it shows 2, after ticks 4 and 5 it shows 1, and tick 6 ends the dialog showing 0.
TEST(DBRetryDialogTest, CountsDownAndExpiresWithRetryCode) {
    for (const int seconds : {1, 3, 180}) {
        SCOPED_TRACE(seconds);
        CDBRetryDialog dialog(seconds, nullptr, QString());
        dialog.Initialise();
        EXPECT_EQ(dialog.RemainingTicks(), seconds * 2);
        for (int tick = 1; tick < seconds * 2; ++tick) {
            dialog.Tick();
            // A result of 0 means the dialog has not ended yet.
            ASSERT_EQ(dialog.result(), 0) << tick;
            // The display follows whole seconds: it changes on even ticks only.
            const int shownSeconds = (seconds * 2 - tick + 1) / 2;
            ASSERT_EQ(Countdown(dialog),
                      QStringLiteral("Automatically retrying in %1 sec.").arg(shownSeconds))
                << tick;
        }
        dialog.Tick();
        EXPECT_EQ(dialog.result(), CDBRetryDialog::kCountdownExpired);
        EXPECT_EQ(Countdown(dialog), QStringLiteral("Automatically retrying in 0 sec."));
    }
}

TEST(DBRetryDialogTest, ExpiresByItsOwnTimer) {
    CDBRetryDialog dialog(1, nullptr, QString());
    QElapsedTimer clock;
    clock.start();
    // exec() runs the dialog's own timer; a one-second countdown is two ticks of 500 ms.
    EXPECT_EQ(dialog.exec(), CDBRetryDialog::kCountdownExpired);
    // Two ticks of 500 ms; generous on the upper side for a loaded machine.
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(DBRetryDialogTest, FlashesOwnerForDoubledCount) {
    struct Case {
        const char* name;
        int flashCount;
        bool withOwner;
        QList<bool> expected;
    };
    // A count of 3 doubles to 6 steps, and ten ticks record six calls, the last being a restore
    // (false). There is no flashing without an owner or with a count of zero.
    const Case cases[] = {{"three", 3, true, {true, true, true, true, true, false}},
                          {"one", 1, true, {true, false}},
                          {"none", 0, true, {}},
                          {"no owner", 3, false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget owner;
        owner.show();
        RecordingRetryDialog dialog(30, c.withOwner ? &owner : nullptr, QString());
        dialog.SetOwnerFlashCount(c.flashCount);
        dialog.Initialise();
        EXPECT_EQ(dialog.OwnerFlashCount(), c.flashCount * 2);
        for (int tick = 0; tick < 10; ++tick)
            dialog.Tick();
        EXPECT_EQ(dialog.flashes, c.expected);
        // In every case the remaining count has reached zero after ten ticks.
        EXPECT_EQ(dialog.OwnerFlashCount(), 0);
    }
}

TEST(DBRetryDialogTest, StopsFlashingOnceActive) {
    QWidget owner;
    owner.show();
    RecordingRetryDialog dialog(30, &owner, QString());
    dialog.SetOwnerFlashCount(20);
    dialog.SetHideWithOwner(false);
    dialog.Initialise();
    dialog.Tick();
    EXPECT_EQ(dialog.flashes, QList<bool>{true});
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // The dialog is now active, so this tick restores the owner and ends the flashing; the tick
    // after it records nothing.
    dialog.Tick();
    // Seen by the user: one last flash puts the caption back, and flashing ends.
    EXPECT_EQ(dialog.flashes, (QList<bool>{true, false}));
    EXPECT_EQ(dialog.OwnerFlashCount(), 0);
    dialog.Tick();
    EXPECT_EQ(dialog.flashes.size(), 2);
}

TEST(DBRetryDialogTest, ButtonsAndEscapeEndWithTheirCodes) {
    struct Case {
        const char* action; // a button's name, or "escape", "enter", "close"
        int expected;
    };
    // Enter gives kRetry because Retry is the default button. Escape and closing the window both
    // give kCancel.
    const Case cases[] = {{"retryButton", CDBRetryDialog::kRetry},
                          {"cancelButton", CDBRetryDialog::kCancel},
                          {"escape", CDBRetryDialog::kCancel},
                          {"enter", CDBRetryDialog::kRetry},
                          {"close", CDBRetryDialog::kCancel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        const QLatin1String action(c.action);
        CDBRetryDialog dialog(60, nullptr, QString());
        bool wasVisible = false;
        // Fires after exec() has shown the dialog; wasVisible shows it really was on screen when
        // acted on.
        QTimer::singleShot(50, &dialog, [&] {
            wasVisible = dialog.isVisible();
            if (action == QLatin1String("escape"))
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else if (action == QLatin1String("enter"))
                QTest::keyClick(&dialog, Qt::Key_Return);
            else if (action == QLatin1String("close"))
                dialog.close();
            else
                QTest::mouseClick(Button(dialog, c.action), Qt::LeftButton);
        });
        EXPECT_EQ(dialog.exec(), c.expected);
        EXPECT_TRUE(wasVisible);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST(DBRetryDialogTest, HidesWithAbsentOwner) {
    enum class Owner { Hidden, Minimised, Visible, None };
    struct Case {
        const char* name;
        Owner ownerState;
        bool hideWithOwner;
        bool hidden;
    };
    // The dialog hides with its owner only when the flag is on and the owner is hidden or
    // minimised; restoring the owner brings the dialog back.
    const Case cases[] = {{"owner hidden", Owner::Hidden, true, true},
                          {"owner minimised", Owner::Minimised, true, true},
                          {"owner visible", Owner::Visible, true, false},
                          {"owner hidden, flag off", Owner::Hidden, false, false},
                          {"no owner", Owner::None, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget owner;
        if (c.ownerState == Owner::Visible)
            owner.show();
        else if (c.ownerState == Owner::Minimised)
            owner.showMinimized();
        // A tool window of the owner goes and comes back with it.
        QWidget palette(&owner, Qt::Tool);
        // The tool window is shown only in the minimised case. There, Initialise hides it along
        // with the dialog, and restoring the owner shows it again.
        const bool paletteShown = c.ownerState == Owner::Minimised;
        palette.setVisible(paletteShown);
        CDBRetryDialog dialog(60, c.ownerState == Owner::None ? nullptr : &owner, QString());
        dialog.SetHideWithOwner(c.hideWithOwner);
        dialog.Initialise();
        EXPECT_EQ(dialog.IsHiddenWithOwner(), c.hidden);
        if (paletteShown) {
            EXPECT_FALSE(palette.isVisible());
        }
        if (!c.hidden)
            continue;
        owner.showNormal();
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isVisible(); }));
        EXPECT_FALSE(dialog.IsHiddenWithOwner());
        EXPECT_EQ(palette.isVisible(), paletteShown);
    }
}

// The owner is never shown, so exec() starts with the dialog hidden. Showing the owner at 50 ms
// must bring the dialog back before the 300 ms check.
TEST(DBRetryDialogTest, WaitsUnseenUntilOwnerReturns) {
    QWidget owner;
    CDBRetryDialog dialog(60, &owner, QString());
    bool wasUnseen = false;
    bool cameBack = false;
    QTimer::singleShot(50, &dialog, [&] {
        wasUnseen = !dialog.isVisible() && dialog.IsHiddenWithOwner();
        owner.show(); // the user brings the main window back from the tray
    });
    QTimer::singleShot(300, &dialog, [&] {
        cameBack = dialog.isVisible();
        Button(dialog, "retryButton")->click();
    });
    EXPECT_EQ(dialog.exec(), CDBRetryDialog::kRetry);
    EXPECT_TRUE(wasUnseen);
    EXPECT_TRUE(cameBack);
}

// Minimising the dialog must minimise its owner and hide the dialog. Restoring the owner must
// bring the dialog back, no longer minimised.
TEST(DBRetryDialogTest, MinimiseTakesOwnerAlongAndRestoreBringsBoth) {
    QWidget owner;
    owner.show();
    CDBRetryDialog dialog(60, &owner, QString());
    dialog.SetHideWithOwner(false);
    bool ownerMinimised = false;
    bool dialogHidden = false;
    bool restored = false;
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
    EXPECT_EQ(dialog.exec(), CDBRetryDialog::kCancel);
    EXPECT_TRUE(ownerMinimised);
    EXPECT_TRUE(dialogHidden);
    EXPECT_TRUE(restored);
}

// After the dialog is destroyed the owner is visible exactly if it was visible when the dialog was
// built, even though it is hidden at 824 while the dialog still exists.
TEST(DBRetryDialogTest, DestructionShowsOwnerAgain) {
    for (const bool visibleAtStart : {true, false}) {
        SCOPED_TRACE(visibleAtStart ? "was visible" : "was hidden");
        QWidget owner;
        owner.setVisible(visibleAtStart);
        {
            CDBRetryDialog dialog(60, &owner, QString());
            dialog.SetHideWithOwner(false);
            dialog.Initialise();
            owner.hide();
        }
        EXPECT_EQ(owner.isVisible(), visibleAtStart);
    }
}

} // namespace
} // namespace quil
