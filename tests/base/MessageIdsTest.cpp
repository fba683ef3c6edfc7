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
static_assert(!std::is_convertible_v<int, MessageId>);
static_assert(!std::is_convertible_v<MessageId, int>);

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
