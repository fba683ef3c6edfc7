#include "organizers/FirstUser.h"
#include "base/SystemInfo.h"
#include "defects/LookupLists.h"
#include "support/SchemaSupport.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace quil {
namespace {

// What the form accepts: a name, a login name without blanks and one e-mail address, each
// within its column's width; blanks around an entry do not count.
TEST(FirstUserTest, TheFormAcceptsANameALoginAndOneAddress) {
    const struct {
        const char* name;
        FirstUser typed;
        const char* problemHas; // empty: accepted
    } cases[] = {
        {"complete", {"Anna Berg", "anna", "anna@team"}, ""},
        {"blanks around", {"  Anna Berg ", " anna ", " anna@team.example "}, ""},
        {"no name", {"  ", "anna", "anna@team"}, "your name"},
        {"no login", {"Anna", "", "anna@team"}, "login name"},
        {"blank in login", {"Anna", "anna berg", "anna@team"}, "no blanks"},
        {"no address", {"Anna", "anna", ""}, "e-mail address"},
        {"no @", {"Anna", "anna", "anna.team"}, "not one e-mail address"},
        {"nothing before @", {"Anna", "anna", "@team"}, "not one e-mail address"},
        {"two addresses", {"Anna", "anna", "anna@team, tom@team"}, "not one e-mail address"},
        {"name too long", {QString(81, 'a'), "anna", "anna@team"}, "at most 80"},
        {"login too long", {"Anna", QString(51, 'a'), "anna@team"}, "at most 50"},
        {"address too long", {"Anna", "anna", QString(251, 'a') + "@team"}, "at most 255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString problem = FirstUserProblem(c.typed);
        if (*c.problemHas == '\0')
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        else
            EXPECT_TRUE(problem.contains(QLatin1String(c.problemHas))) << problem.toStdString();
    }
}

// Only the "- ? -" entry, or nobody at all, leaves nobody to log in as.
TEST(FirstUserTest, ADatabaseWithOnlyThePlaceholderHasNoUser) {
    const auto lists = [](std::initializer_list<qint32> ids) {
        LookupLists made;
        for (const qint32 id : ids)
            made.stakeholders.push_back({"x", "x@team", "x", id});
        return made;
    };
    EXPECT_TRUE(HasNoUser(lists({})));
    EXPECT_TRUE(HasNoUser(lists({0})));
    EXPECT_FALSE(HasNoUser(lists({0, 1000})));
    EXPECT_FALSE(HasNoUser(lists({1000})));
}

TEST(FirstUserTest, TheFormOffersTheWorkstationsLoginName) {
    ASSERT_FALSE(CurrentUserName().isEmpty()) << "the test needs a known login name";
    const FirstUser suggested = SuggestedFirstUser();
    EXPECT_EQ(suggested.loginName, CurrentUserName());
    EXPECT_EQ(suggested.name, CurrentUserFullName());
    EXPECT_TRUE(suggested.email.isEmpty());
}

// The new stakeholder is stored as typed, without the blanks around, writable and listed
// first, and the login finds him by his login name.
TEST(FirstUserTest, StoringMakesAStakeholderListedFirst) {
    test::TestFolder folder;
    test::ScriptedPrompt prompt;
    db::Session session;
    ASSERT_EQ(session.Open(test::BuildNewDatabase(folder, "team.quil", prompt)), hr::Ok);
    const qint32 id = StoreFirstUser(session, {" Anna Berg ", "anna ", " anna@team"});
    EXPECT_NE(id, 0);
    EXPECT_EQ(
        test::Rows(session, "SELECT stakeholder_id, displayname, loginname, email, "
                            "sys_readonly FROM stakeholder ORDER BY sys_sortorder"),
        QStringList({QString::number(id) + "|Anna Berg|anna|anna@team|0", "0|- ? -|none||-1"}));
}

} // namespace
} // namespace quil
