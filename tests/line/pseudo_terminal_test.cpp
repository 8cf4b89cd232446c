/*
 * Checks two pieces of the line module: PublishedLink, which places a numbered `com` symlink in a
 * folder pointing at a terminal path, and PseudoTerminal, whose master reports whether any program
 * holds its released slave. Each PublishedLink test gets a fresh folder from SetUp, and TearDown
 * deletes it along with anything left inside.
 */
#include "line/pseudo_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vevedo::line {
namespace {

class PublishedLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the trailing XXXXXX of the buffer in place, so the folder name is read back
    // from `pattern` only after the call succeeds.
    std::string pattern = ::testing::TempDir() + "ports-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string folder_;
};

TEST_F(PublishedLinkTest, RefusingLeavesAMappedPortAsItWas) {
  const std::string path = folder_ + "/com5";
  // An existing `com5` link stands for a port that is already mapped, and kRefuse must leave it
  // alone.
  ASSERT_EQ(symlink("/dev/ttyUSB0", path.c_str()), 0);
  {
    PublishedLink link(folder_, 5, "/dev/pts/99", PublishedLink::Existing::kRefuse);
    EXPECT_FALSE(link.Made());
    EXPECT_NE(link.Error().find("mapped already"), std::string::npos);
  }
  // This is checked after the scope closes, so the destructor must also leave alone a link it did
  // not make.
  EXPECT_EQ(std::filesystem::read_symlink(path), "/dev/ttyUSB0");
}

TEST_F(PublishedLinkTest, RefusingStillMakesAFreeNumberAndRemovesItAtTheEnd) {
  const std::string path = folder_ + "/com6";
  {
    PublishedLink link(folder_, 6, "/dev/pts/99", PublishedLink::Existing::kRefuse);
    ASSERT_TRUE(link.Made()) << link.Error();
    EXPECT_EQ(std::filesystem::read_symlink(path), "/dev/pts/99");
  }
  // The link this object made is removed when it is destroyed.
  EXPECT_FALSE(std::filesystem::is_symlink(path));
}

// A published terminal with nobody on the other side says so, and stops saying so while a
// program holds its slave.
TEST(PseudoTerminalTransfer, ReleasedSlaveReadsNobodyUntilAProgramOpensIt) {
  PseudoTerminal terminal(PseudoTerminal::Slave::kReleased);
  ASSERT_TRUE(terminal.Ready()) << terminal.Error();
  std::array<std::uint8_t, 16> buffer{};
  // kNobody before any program has opened the slave path.
  EXPECT_EQ(terminal.ReadSome(buffer), PseudoTerminal::kNobody);
  const int program = open(terminal.SlavePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(program, 0);
  ASSERT_TRUE(MakeRaw(program));
  // With the slave open, an empty read returns 0 rather than kNobody, so ReadSome returns at once
  // instead of blocking.
  EXPECT_EQ(terminal.ReadSome(buffer), 0);
  ASSERT_EQ(write(program, "abc", 3), 3);
  long got = 0;
  // Bytes written on the slave can take a moment to reach the master, so the read is polled up to
  // 1000 times.
  for (int tries = 0; tries < 1000 && got == 0; ++tries) got = terminal.ReadSome(buffer);
  EXPECT_EQ(got, 3);
  const std::array<std::uint8_t, 2> reply{'o', 'k'};
  EXPECT_EQ(terminal.WriteSome(reply), 2);
  std::array<char, 4> read_back{};
  EXPECT_EQ(read(program, read_back.data(), read_back.size()), 2);
  close(program);
  // Once the program closes its end, the master reports kNobody again.
  EXPECT_EQ(terminal.ReadSome(buffer), PseudoTerminal::kNobody);
}

}  // namespace
}  // namespace vevedo::line
