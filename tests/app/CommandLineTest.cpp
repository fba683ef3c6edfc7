/*
 * Tests how CAppCommandLineInfo::ParseCommandLine splits tokens into a database path, an
 * auto-login name, a version flag and the shell command. Flags start with a dash or slash, match
 * case-insensitively, and anything without a marker is a path. Only the first path is kept.
 */
#include "app/AppCommandLineInfo.h"
#include "base/SystemInfo.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace quil {
namespace {

using Shell = CAppCommandLineInfo::ShellCommand;

// Written into autoLoginUser before parsing. A case that expects it back shows that the command
// line left the name alone.
constexpr const char* kUntouched = "previous";
// The test swaps this marker for CurrentUserName, because a bare -autologin flag stores the login
// name of the process owner.
constexpr const char* kLoginName = "<login name>"; // the login name of the process owner

struct CommandLineCase {
    const char* name;
    friend void PrintTo(const CommandLineCase& c, std::ostream* out) { *out << c.name; }
    QStringList arguments;
    QString fileName;
    const char* autoLoginUser;
    bool showVersion = false;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

// autoLoginUser starts with a marker, so that a flag that stores an empty name is told apart
// from a command line that leaves the name alone.
TEST_P(CommandLineTest, SplitsTheDatabasePathAndTheAutoLoginName) {
    const CommandLineCase& c = GetParam();
    // Without a known login name, the bare-flag cases could not be told apart from
    // EmptyNameAfterEquals.
    ASSERT_FALSE(CurrentUserName().isEmpty()) << "the test needs a known login name";
    CAppCommandLineInfo info;
    info.autoLoginUser = kUntouched;
    info.ParseCommandLine(c.arguments);

    EXPECT_EQ(info.fileName, c.fileName);
    // The shell command follows from the path alone: FileOpen when one was given, FileNew
    // otherwise.
    EXPECT_EQ(info.shellCommand, c.fileName.isEmpty() ? Shell::FileNew : Shell::FileOpen);
    const QString expectedUser = std::string(c.autoLoginUser) == kLoginName
                                     ? CurrentUserName()
                                     : QString::fromUtf8(c.autoLoginUser);
    EXPECT_EQ(info.autoLoginUser, expectedUser);
    EXPECT_EQ(info.showVersion, c.showVersion);
}

// Worked cases: "-autologinX" still counts as auto-login because only nine characters are
// compared, while "-autologi" does not. "autologin=jsmith" has no marker, so it is a path.
// "---version" and "--versions" are neither version flag nor path.
INSTANTIATE_TEST_SUITE_P(
    Tokens, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"Nothing", {}, "", kUntouched},
        CommandLineCase{"DashFlagWithName", {"-autologin=jsmith"}, "", "jsmith"},
        CommandLineCase{"SlashFlagWithName", {"/autologin=jsmith"}, "", "jsmith"},
        CommandLineCase{"FlagIgnoresCase", {"-AutoLogin"}, "", kLoginName},
        CommandLineCase{"FlagWithNameInOtherCase", {"-AUTOLOGIN=JSmith"}, "", "JSmith"},
        CommandLineCase{"EmptyNameAfterEquals", {"-autologin="}, "", ""},
        CommandLineCase{"NameKeepsFurtherEquals", {"-autologin=a=b"}, "", "a=b"},
        CommandLineCase{"OnlyNineCharactersCompared", {"-autologinX"}, "", kLoginName},
        CommandLineCase{"ShorterFlagIsNotAutoLogin", {"-autologi"}, "", kUntouched},
        CommandLineCase{
            "AutoLoginIsNotAPath", {"autologin=jsmith"}, "autologin=jsmith", kUntouched},
        CommandLineCase{
            "AbsolutePathIsNotAFlag", {"/tmp/x/team.quil"}, "/tmp/x/team.quil", kUntouched},
        CommandLineCase{"PathThenAutoLogin",
                        {"/srv/share/team.quil", "-autologin=jsmith"},
                        "/srv/share/team.quil",
                        "jsmith"},
        CommandLineCase{
            "AutoLoginThenPath", {"/autologin=jsmith", "team.quil"}, "team.quil", "jsmith"},
        CommandLineCase{"ServerAddressThenAutoLogin",
                        {"postgresql:///team?host=/run/x", "-autologin=anna"},
                        "postgresql:///team?host=/run/x",
                        "anna"},
        CommandLineCase{"AutoLoginThenServerAddress",
                        {"/autologin=anna", "postgres://db.example.com/team?user=anna"},
                        "postgres://db.example.com/team?user=anna",
                        "anna"},
        CommandLineCase{"OnlyTheFirstPathCounts",
                        {"first.quil", "-autologin", "second.quil"},
                        "first.quil",
                        kLoginName},
        CommandLineCase{"DoubleDashVersion", {"--version"}, "", kUntouched, true},
        CommandLineCase{"SlashVersionInOtherCase", {"/Version"}, "", kUntouched, true},
        CommandLineCase{
            "VersionBesidesAPath", {"team.quil", "-version"}, "team.quil", kUntouched, true},
        CommandLineCase{"LongerFlagIsNotVersion", {"--versions"}, "", kUntouched, false},
        CommandLineCase{"TripleDashIsNotVersion", {"---version"}, "", kUntouched, false},
        CommandLineCase{"VersionWithoutMarkerIsAPath", {"version"}, "version", kUntouched, false}),
    test::CaseName());

// ParseParam gets the token with its marker already stripped. The second argument tells a flag
// from a path, so "team.quil" passed with false becomes the file name.
TEST(CommandLineParamTest, FlagTokensArriveWithoutTheirMarker) {
    CAppCommandLineInfo info;
    info.ParseParam("autologin=jsmith", true, false);
    info.ParseParam("team.quil", false, true);
    EXPECT_EQ(info.autoLoginUser, "jsmith");
    EXPECT_EQ(info.fileName, "team.quil");
    EXPECT_EQ(info.shellCommand, Shell::FileOpen);
}

} // namespace
} // namespace quil
