#include "platform/port_names.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

namespace vevedo::platform {
namespace {

#ifndef _WIN32

// Runs each test against a temporary configuration folder and puts the environment back after.
class PortNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
      const char* value = getenv(name);
      saved_.emplace_back(name, value == nullptr ? std::nullopt : std::optional(value));
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "vevedo-ports-XXXXXX");
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    temp_ = pattern;
    setenv("XDG_CONFIG_HOME", temp_.c_str(), 1);
  }

  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    std::filesystem::remove_all(temp_);
  }

  std::string Folder() const { return temp_ + "/vevedo/ports"; }

  void MakeLink(int port, const std::string& target) {
    std::filesystem::create_directories(Folder());
    std::filesystem::create_symlink(target, Folder() + "/com" + std::to_string(port));
  }

  std::string temp_;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(PortNamesTest, FolderIsUnderXdgConfigHome) { EXPECT_EQ(PortNamesFolder(), Folder()); }

TEST_F(PortNamesTest, FolderFallsBackToHomeConfig) {
  setenv("HOME", "/home/operator", 1);
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(PortNamesFolder(), "/home/operator/.config/vevedo/ports");
  setenv("XDG_CONFIG_HOME", "", 1);
  EXPECT_EQ(PortNamesFolder(), "/home/operator/.config/vevedo/ports");
  // A relative XDG_CONFIG_HOME is not valid and is ignored.
  setenv("XDG_CONFIG_HOME", "relative/config", 1);
  EXPECT_EQ(PortNamesFolder(), "/home/operator/.config/vevedo/ports");
}

TEST_F(PortNamesTest, TrailingSlashOfConfigHomeIsNotDoubled) {
  setenv("XDG_CONFIG_HOME", (temp_ + "/").c_str(), 1);
  EXPECT_EQ(PortNamesFolder(), Folder());
}

class PortWithoutLinkTest : public PortNamesTest,
                            public ::testing::WithParamInterface<std::pair<int, std::string>> {};

TEST_P(PortWithoutLinkTest, IsTheSerialDevice) {
  EXPECT_EQ(PortDeviceName(GetParam().first), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Ports, PortWithoutLinkTest,
                         ::testing::Values(std::pair{1, std::string("/dev/ttyS0")},
                                           std::pair{2, std::string("/dev/ttyS1")},
                                           std::pair{10, std::string("/dev/ttyS9")},
                                           std::pair{16, std::string("/dev/ttyS15")}));

TEST_F(PortNamesTest, LinkInTheFolderNamesThePortEvenWhenDangling) {
  MakeLink(3, "/dev/pts/does-not-exist");
  MakeLink(16, "/dev/null");
  EXPECT_EQ(PortDeviceName(3), Folder() + "/com3");
  EXPECT_EQ(PortDeviceName(16), Folder() + "/com16");
  EXPECT_EQ(PortDeviceName(4), "/dev/ttyS3");
  EXPECT_EQ(PortDeviceName(1), "/dev/ttyS0");
}

TEST_F(PortNamesTest, NumbersOutsideOneToSixteenHaveNoDevice) {
  MakeLink(17, "/dev/null");
  for (int port : {0, -1, 17, 100}) EXPECT_EQ(PortDeviceName(port), "") << port;
}

#else

TEST(PortNames, WindowsPortsAreComN) {
  EXPECT_EQ(PortDeviceName(1), "COM1");
  EXPECT_EQ(PortDeviceName(16), "COM16");
  EXPECT_EQ(PortDeviceName(17), "");
}

#endif

}  // namespace
}  // namespace vevedo::platform
