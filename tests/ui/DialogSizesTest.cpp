#include "base/UserPrompt.h"
#include "document/OptionsValues.h"
#include "support/ScriptedPrompt.h"
#include "ui/MainFrameFixture.h"
#include "ui/defect/SendMailDialog.h"
#include "ui/defect/SendProgressDialog.h"
#include "ui/defect/TemplateSelectionDialog.h"
#include "ui/dialogs/AboutDialog.h"
#include "ui/dialogs/DBRetryDialog.h"
#include "ui/dialogs/DatabaseAdministration.h"
#include "ui/dialogs/FirstUserDialog.h"
#include "ui/dialogs/HelpWindow.h"
#include "ui/dialogs/HintDialog.h"
#include "ui/dialogs/LoginDialog.h"
#include "ui/dialogs/OptionsSheet.h"
#include "ui/dialogs/PasswordDialog.h"
#include "ui/dialogs/SelectWorkflowDialog.h"
#include "workstation/LocalSettings.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace quil {
namespace {

// A screen of 1024x700 less what a window manager takes: a title bar and a panel.
constexpr QSize kSmallScreenRoom{1024, 700 - 60};
// The main window at scale 2 on a screen 1280 pixels wide.
constexpr int kWideScreenAtScale2 = 1280 / 2;

// Every dialog opens in full, OK and Cancel included, on a small screen: its size as shown
// (its own choice or what its contents need at least) fits the room there.
TEST(DialogSizesTest, EveryDialogFitsASmallScreen) {
    test::ScriptedPrompt prompt;
    LoginRequest login;
    login.entries = {{QStringLiteral("Anna Berg"), 1001}, {QStringLiteral("<add user...>"), -1}};
    HintRequest hint;
    hint.text = QStringLiteral("A hint of a few words.");
    hint.firstButton = QStringLiteral("OK");
    const struct {
        const char* name;
        std::function<QDialog*()> make;
    } dialogs[] = {
        {"options", [&prompt] { return new COptionsSheet(OptionsValues{}, prompt); }},
        {"administration",
         [&prompt] { return new CDatabaseAdministration(TheLocalSettings(), prompt); }},
        {"login", [&login] { return new CLoginDialog(login); }},
        {"first user", [] { return new CFirstUserDialog(FirstUser{}); }},
        {"workflow", [] { return new CSelectWorkflowDialog; }},
        {"about", [] { return new CAboutDialog(QStringLiteral("https://quillon.example/")); }},
        {"guide", [] { return new CHelpWindow; }},
        {"hint", [&hint] { return new CHintDialog(hint); }},
        {"retry", [] { return new CDBRetryDialog(180, nullptr, QString()); }},
        {"password", [] { return new CPasswordDialog(QStringLiteral("db/team"), "anna"); }},
        {"send mail", [] { return new CSendMailDialog(SendDialogHistory{}); }},
        {"send progress", [] { return new CSendProgressDialog(3); }},
        {"template", [] { return new CTemplateSelectionDialog({"Crash report"}, 0); }},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        std::unique_ptr<QDialog> dialog(d.make());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        EXPECT_LE(dialog->width(), kSmallScreenRoom.width());
        EXPECT_LE(dialog->height(), kSmallScreenRoom.height());
    }
}

class MainWindowSizeTest : public test::MainFrameFixture {};

// At scale 2 a screen 1280 pixels wide holds the main window at its narrowest.
TEST_F(MainWindowSizeTest, TheNarrowestMainWindowFitsAWideScreenAtScale2) {
    OpenFrame();
    EXPECT_LE(frame_->minimumSizeHint().width(), kWideScreenAtScale2);
    EXPECT_LE(frame_->minimumWidth(), kWideScreenAtScale2);
}

} // namespace
} // namespace quil
