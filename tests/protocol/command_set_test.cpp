/*
 * Checks the command table kCommandSet against its lookups. FindReply maps a reply mnemonic back
 * to its command by exact, case-sensitive match and finds nothing for Sync or Zero. No mnemonic
 * repeats, and CommandText joins a command's mnemonic with an optional value.
 */
#include "protocol/command_set.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vevedo::protocol {
namespace {

TEST(CommandSet, EveryReplyNameFindsItsCommandExactly) {
  for (const CommandInfo& info : kCommandSet) {
    const std::optional<Command> found = FindReply(info.mnemonic);
    if (info.command == Command::Sync || info.command == Command::Zero) {
      EXPECT_FALSE(found.has_value()) << info.mnemonic;
    } else {
      ASSERT_TRUE(found.has_value()) << info.mnemonic;
      EXPECT_EQ(*found, info.command);
    }
  }
}

// There is no prefix or partial match: Flo and Flowx miss just as flow does, and the query form
// ?ffs is not a reply name.
TEST(CommandSet, NamesDifferingOnlyInCaseOrUnknownAreNotReplies) {
  for (const char* name : {"flow", "FLOW", "fscl", "?ffs", "Flo", "Flowx", "", "Xxxx"}) {
    EXPECT_FALSE(FindReply(name).has_value()) << name;
  }
}

// Any table entry that FindReply accepts must be exactly four characters long.
TEST(CommandSet, MnemonicsAreUniqueAndReplyNamesFourCharacters) {
  std::set<std::string_view> seen;
  for (const CommandInfo& info : kCommandSet) {
    EXPECT_TRUE(seen.insert(info.mnemonic).second) << info.mnemonic;
    if (FindReply(info.mnemonic)) {
      EXPECT_EQ(info.mnemonic.size(), 4U) << info.mnemonic;
    }
  }
}

TEST(CommandSet, CommandTextIsTheMnemonicFollowedByItsValue) {
  EXPECT_EQ(CommandText(Command::Gasi, "3"), "Gasi3");
  EXPECT_EQ(CommandText(Command::Sync), "?Sync");
  EXPECT_EQ(CommandText(Command::Xwrd, "0042"), "Xwrd0042");
  EXPECT_EQ(Mnemonic(Command::Ffs), "?Ffs");
}

}  // namespace
}  // namespace vevedo::protocol
