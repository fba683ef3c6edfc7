#include "base/MessageIds.h"
#include "base/CommandIds.h"
#include "base/Messages.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <type_traits>

namespace quil {
namespace {

// A message's number is never taken for a command's or for a plain count, nor the other way.
static_assert(!std::is_convertible_v<decltype(cmd::NewDefect), MessageId>);
static_assert(!std::is_convertible_v<MessageId, decltype(cmd::NewDefect)>);
static_assert(!std::is_convertible_v<CommandId, MessageId>);
static_assert(!std::is_convertible_v<MessageId, CommandId>);
static_assert(!std::is_convertible_v<int, MessageId>);
static_assert(!std::is_convertible_v<MessageId, int>);
// Nor is a command's number taken for a plain count: it turns into one only where Qt holds it.
static_assert(!std::is_convertible_v<int, CommandId>);
static_assert(!std::is_convertible_v<CommandId, int>);
static_assert(std::is_same_v<std::remove_cv_t<decltype(cmd::NewDefect)>, CommandId>);

// The setup lists name their tabs by counting from the first tab's text.
TEST(MessageIdsTest, TextsThatFollowEachOtherAreReachedByCounting) {
    ASSERT_EQ(msg::StatusTab - msg::UsersTab, 4);
    EXPECT_EQ(MessageText(msg::UsersTab + 0), MessageText(msg::UsersTab));
    EXPECT_EQ(MessageText(msg::UsersTab + 1), MessageText(msg::ComponentsTab));
    EXPECT_EQ(MessageText(msg::UsersTab + 4), MessageText(msg::StatusTab));
    EXPECT_EQ(Number(msg::UsersTab + 2), Number(msg::PrioritiesTab));
}

} // namespace
} // namespace quil
