/*
 * Tests CQuilApp start-up and exit. FakeShell records each frame it is asked to create and each
 * show request. ScriptedPrompt records the boxes shown. SettingsFixture supplies the settings
 * store. InitInstance loads the settings, hands the parsed command line to the shell and shows the
 * window. ExitInstance writes the settings back unless a failed start-up said to skip that.
 */
#include "app/QuilApp.h"
#include "base/ContextTrace.h"
#include "base/UserPrompt.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompt.h"
#include "support/SettingsFixture.h"
#include "workstation/LocalSettings.h"

#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quil {
namespace {

using test::ScriptedPrompt;

// The windowing side as start-up sees it: records what it was asked to do.
class FakeShell : public AppShell {
public:
    // Records the hidden flag of each call and copies the command line. It returns documentOpens,
    // so a test can make the document fail to open.
    bool CreateFrameAndDocument(const CAppCommandLineInfo& commandLine,
                                bool createHidden) override {
        created.push_back(createHidden);
        seenCommandLine = commandLine;
        return documentOpens;
    }
    void ShowMainWindow(bool visible) override { shown.push_back(visible); }

    bool documentOpens = true;
    std::vector<bool> created;
    std::vector<bool> shown;
    std::optional<CAppCommandLineInfo> seenCommandLine;
};

class QuilAppTest : public test::SettingsFixture {
protected:
    // The store factory captures this, so the app must not outlive the fixture.
    CQuilApp MakeApp() const {
        return CQuilApp(TheLocalSettings(), [this] { return Store(); });
    }
    // Settings as a previous run of the program left them.
    void PutPreviousRun(int mainWindowIsVisible) const {
        LocalSettings previous;
        previous.placement.length = WindowPlacement::kSize;
        previous.mainWindowIsVisible = mainWindowIsVisible;
        SaveLocalSettings(previous, *Store());
    }
    // Returns empty bytes when the store cannot be opened, which is why a test asserts the bytes
    // are not empty before comparing.
    QByteArray StoreBytes() const {
        QFile file(StorePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ScriptedPrompt prompt;
    FakeShell shell;
};

struct VisibilityCase {
    const char* name;
    friend void PrintTo(const VisibilityCase& c, std::ostream* out) { *out << c.name; }
    int mainWindowIsVisible;
    bool startedNormal;
    bool createHidden;
    bool shown;
};

class StartupVisibilityTest : public QuilAppTest,
                              public ::testing::WithParamInterface<VisibilityCase> {};

// The frame is created hidden only when the setting is 0 and the program started normally. Whether
// the window is shown follows the setting alone; for example, setting 0 with a minimised start
// gives no hidden creation and no show.
TEST_P(StartupVisibilityTest, FrameIsCreatedAndShownAsTheSettingSays) {
    const VisibilityCase& c = GetParam();
    PutPreviousRun(c.mainWindowIsVisible);
    CQuilApp app = MakeApp();
    EXPECT_TRUE(app.InitInstance({}, shell, c.startedNormal));
    EXPECT_EQ(shell.created, std::vector<bool>{c.createHidden});
    EXPECT_EQ(shell.shown, std::vector<bool>{c.shown});
    EXPECT_TRUE(TheLocalSettings().loaded);
    EXPECT_TRUE(prompt.Log().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, StartupVisibilityTest,
    ::testing::Values(VisibilityCase{"VisibleNormal", 1, true, false, true},
                      VisibilityCase{"HiddenNormal", 0, true, true, false},
                      VisibilityCase{"HiddenStartedMinimised", 0, false, false, false},
                      VisibilityCase{"VisibleStartedMinimised", 1, false, false, true}),
    test::CaseName());

// With no store yet, nothing is loaded and the window is created visible with default settings.
TEST_F(QuilAppTest, FirstStartShowsTheWindowWithDefaults) {
    CQuilApp app = MakeApp();
    EXPECT_TRUE(app.InitInstance({}, shell, true));
    EXPECT_EQ(shell.created, std::vector<bool>{false});
    EXPECT_EQ(shell.shown, std::vector<bool>{true});
    EXPECT_FALSE(TheLocalSettings().loaded);
}

TEST_F(QuilAppTest, CommandLineReachesTheShell) {
    CQuilApp app = MakeApp();
    ASSERT_TRUE(app.InitInstance({"/tmp/x/team.quil", "-autologin=jsmith"}, shell, true));
    ASSERT_TRUE(shell.seenCommandLine.has_value());
    EXPECT_EQ(shell.seenCommandLine->fileName, "/tmp/x/team.quil");
    EXPECT_EQ(shell.seenCommandLine->shellCommand, CAppCommandLineInfo::ShellCommand::FileOpen);
    EXPECT_EQ(shell.seenCommandLine->autoLoginUser, "jsmith");

    EXPECT_EQ(app.AutoLoginUser(), "jsmith");
    app.ClearAutoLoginUser();
    EXPECT_TRUE(app.AutoLoginUser().isEmpty());
}

// A document that fails to open sets skipSettingsSaveOnExit, so the later change to systray never
// reaches the store.
TEST_F(QuilAppTest, FailedDocumentLeavesTheStoreUnchanged) {
    PutPreviousRun(1);
    const QByteArray before = StoreBytes();
    ASSERT_FALSE(before.isEmpty());
    shell.documentOpens = false;

    CQuilApp app = MakeApp();
    EXPECT_FALSE(app.InitInstance({}, shell, true));
    EXPECT_TRUE(TheLocalSettings().skipSettingsSaveOnExit);
    EXPECT_TRUE(shell.shown.empty());
    EXPECT_TRUE(prompt.Log().empty()) << "the document reported its own failure";

    TheLocalSettings().systray = true; // a change that must not be written
    EXPECT_EQ(app.ExitInstance(0), 0);
    // A byte-for-byte comparison proves ExitInstance did not rewrite the file at all.
    EXPECT_EQ(StoreBytes(), before);
}

TEST_F(QuilAppTest, FailedDocumentOnFirstStartWritesNoStore) {
    shell.documentOpens = false;
    CQuilApp app = MakeApp();
    EXPECT_FALSE(app.InitInstance({}, shell, true));
    app.ExitInstance(0);
    EXPECT_FALSE(QFile::exists(StorePath()));
}

// Forty zero bytes at the placement key make loading fail, so the error box comes before any frame
// is created.
TEST_F(QuilAppTest, DamagedPlacementStopsStartUpWithTheFailureBox) {
    PutPreviousRun(1);
    Store()->setValue("Settings/mainWindowPosition", QByteArray(40, '\0'));
    prompt.AnswerMessage(answer::Ok);

    CQuilApp app = MakeApp();
    EXPECT_FALSE(app.InitInstance({}, shell, true));
    EXPECT_TRUE(shell.created.empty());
    ASSERT_EQ(prompt.Log().size(), 1u);
    EXPECT_EQ(prompt.Log()[0].text.toStdString(),
              "Operation failed - \nthe error is \"the workstation settings are damaged\"\n"
              "loading the workstation settings\n ");
    EXPECT_EQ(prompt.Log()[0].style, mb::SetForeground | mb::IconError);
}

// ExitInstance passes its exit code through unchanged and saves every edited setting, which a
// fresh load then reads back.
TEST_F(QuilAppTest, ExitWritesTheSettingsAndReturnsTheExitCode) {
    CQuilApp app = MakeApp();
    ASSERT_TRUE(app.InitInstance({}, shell, true));
    TheLocalSettings().systray = true;
    TheLocalSettings().hints = {181};

    EXPECT_EQ(app.ExitInstance(3), 3);
    LocalSettings stored;
    EXPECT_TRUE(LoadLocalSettings(stored, *Store()));
    EXPECT_TRUE(stored.systray);
    EXPECT_EQ(stored.hints, QList<int>{181});
}

} // namespace
} // namespace quil
