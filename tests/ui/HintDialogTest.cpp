/*
 * Checks hint prompts end to end, from ShowHint down to the CHintDialog it shows. The fixture
 * empties the list of silenced hints in the local settings before and after each test, and puts a
 * QtUserPrompt in force for the test's lifetime. Tests answer the modal dialog from a WhenModal
 * callback, which records captions, button texts and visibility before it clicks. The parameter
 * table maps each button style to the buttons shown and the answer each action gives. Checking the
 * box puts the hint's number into the silenced list, and a silenced hint is then not shown at all.
 */
#include "ui/dialogs/HintDialog.h"
#include "ModalDriver.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"
#include "ui/dialogs/QtUserPrompt.h"
#include "workstation/LocalSettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace quil {
namespace {

constexpr MessageId kHint = msg::TrayIconOffer;

QPushButton* Button(QWidget* dialog, const char* name) {
    return dialog->findChild<QPushButton*>(QLatin1String(name));
}

// Hints go to the real dialogs, with no hint silenced yet.
class HintDialogTest : public ::testing::Test {
protected:
    // Clearing in both places keeps a hint silenced by one test from reaching the next.
    HintDialogTest() { TheLocalSettings().hints.clear(); }
    ~HintDialogTest() override { TheLocalSettings().hints.clear(); }

    // The prompt is declared first, so it exists before the scope that puts it in force and
    // outlives it.
    QtUserPrompt prompt_{TheLocalSettings()};
    PromptScope promptInForce_{prompt_};
};

enum class Action { First, Second, Escape };

struct StyleCase {
    std::string name;
    unsigned style;
    const char* first;
    const char* second; // empty: hidden
    Action action;
    bool check;
    int expected;
};

class HintStyleTest : public HintDialogTest, public ::testing::WithParamInterface<StyleCase> {};

// Goes the whole way: the hint function picks the buttons, the dialog shows and answers them,
// and a checked box silences the hint.
TEST_P(HintStyleTest, OffersButtonsByStyle) {
    const StyleCase& c = GetParam();
    QString caption, message, firstText, secondText;
    bool secondShown = true;
    bool checkedAtStart = true;
    // Everything is read before answering, because the click or Escape closes the dialog.
    const auto watch = test::WhenModal([&](QWidget* dialog) {
        caption = dialog->windowTitle();
        message = dialog->findChild<QLabel*>(QStringLiteral("messageText"))->text();
        firstText = Button(dialog, "firstButton")->text();
        secondText = Button(dialog, "secondButton")->text();
        secondShown = Button(dialog, "secondButton")->isVisible();
        auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("doNotShowAgain"));
        checkedAtStart = box->isChecked();
        box->setChecked(c.check);
        if (c.action == Action::Escape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(
                Button(dialog, c.action == Action::First ? "firstButton" : "secondButton"),
                Qt::LeftButton);
    });
    const int result = ShowHint(kHint, c.style, -1, false);

    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(caption, QStringLiteral("Hint"));
    EXPECT_EQ(message, MessageText(kHint));
    EXPECT_EQ(firstText, QString::fromUtf8(c.first));
    // The second button is expected to be visible exactly when the case names a label for it.
    EXPECT_EQ(secondShown, *c.second != '\0');
    if (*c.second) {
        EXPECT_EQ(secondText, QString::fromUtf8(c.second));
    }
    EXPECT_FALSE(checkedAtStart);
    // Only a checked box leaves the hint's number in the settings.
    EXPECT_EQ(TheLocalSettings().hints.contains(Number(kHint)), c.check);
}

// YesNoCancel and RetryCancel are both offered as OK and Cancel. Escape answers No for YesNo,
// Cancel for OK/Cancel, and Ok when OK is the only button.
INSTANTIATE_TEST_SUITE_P(
    Styles, HintStyleTest,
    ::testing::Values(
        StyleCase{"Ok", mb::Ok, "OK", "", Action::First, false, answer::Ok},
        StyleCase{"OkEscape", mb::Ok, "OK", "", Action::Escape, true, answer::Ok},
        StyleCase{"YesNoYes", mb::YesNo, "&Yes", "&No", Action::First, false, answer::Yes},
        StyleCase{"YesNoNo", mb::YesNo, "&Yes", "&No", Action::Second, true, answer::No},
        StyleCase{"YesNoEscape", mb::YesNo, "&Yes", "&No", Action::Escape, true, answer::No},
        StyleCase{"YesNoWithIcon", mb::YesNo | mb::IconQuestion, "&Yes", "&No", Action::First,
                  false, answer::Yes},
        StyleCase{"OkCancelCancel", mb::OkCancel, "OK", "Cancel", Action::Second, false,
                  answer::Cancel},
        StyleCase{"YesNoCancelBecomesOkCancel", mb::YesNoCancel, "OK", "Cancel", Action::First,
                  true, answer::Ok},
        StyleCase{"RetryCancelBecomesOkCancelEscape", mb::RetryCancel, "OK", "Cancel",
                  Action::Escape, false, answer::Cancel}),
    test::CaseName{});

// The dialog is built directly from a request, and its Answer reports both the button clicked and
// the state of the box.
TEST_F(HintDialogTest, StartsWithRequestedCheckState) {
    for (const bool initiallyChecked : {true, false}) {
        SCOPED_TRACE(initiallyChecked ? "checked" : "unchecked");
        HintRequest request;
        request.messageId = kHint;
        request.text = QStringLiteral("Some advice.");
        request.firstButton = QStringLiteral("OK");
        request.initiallyChecked = initiallyChecked;
        CHintDialog dialog(request);
        dialog.show();
        auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("doNotShowAgain"));
        EXPECT_EQ(box->text(), QStringLiteral("Do not show this message again."));
        EXPECT_EQ(box->isChecked(), initiallyChecked);
        QTest::mouseClick(Button(&dialog, "firstButton"), Qt::LeftButton);
        EXPECT_EQ(dialog.Answer().result, answer::Ok);
        EXPECT_EQ(dialog.Answer().doNotShowAgain, initiallyChecked);
    }
}

TEST_F(HintDialogTest, SuppressedHintIsNotShown) {
    TheLocalSettings().hints.append(Number(kHint));
    bool shown = false;
    const auto watch = test::WhenModal(
        [&](QWidget* dialog) {
            shown = true;
            QTest::keyClick(dialog, Qt::Key_Escape);
        },
        200);
    // For a silenced hint, ShowHint returns answer::Cancel, the value passed in, and the wait of
    // 300 ms, longer than the watcher's 200, shows that no dialog came up.
    EXPECT_EQ(ShowHint(kHint, mb::YesNo, answer::Cancel, false), answer::Cancel);
    QTest::qWait(300);
    EXPECT_FALSE(shown);
}

} // namespace
} // namespace quil
