/*
 * Checks where PortNamesFolder puts the port-names folder on systems other than Windows: under
 * XDG_CONFIG_HOME when it is set to an absolute path, otherwise under HOME's .config, and without
 * a doubled slash. The fixture saves XDG_CONFIG_HOME and HOME, points XDG_CONFIG_HOME at a fresh
 * temporary folder, and in TearDown restores both and deletes the folder, so each test may change
 * either variable freely.
 */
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
      // An unset variable is kept as nullopt rather than an empty string, so TearDown unsets it
      // again instead of setting it to empty.
      saved_.emplace_back(name, value == nullptr ? std::nullopt : std::optional(value));
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "vevedo-ports-XXXXXX");
    // mkdtemp replaces the trailing XXXXXX in the writable buffer itself, so pattern then holds
    // the created folder's name.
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

  std::string temp_;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(PortNamesTest, FolderIsUnderXdgConfigHome) { EXPECT_EQ(PortNamesFolder(), Folder()); }

TEST_F(PortNamesTest, FolderFallsBackToHomeConfig) {
  setenv("HOME", "/home/operator", 1);
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(PortNamesFolder(), "/home/operator/.config/vevedo/ports");
  // An empty value counts the same as an unset one.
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

#endif

}  // namespace
}  // namespace vevedo::platform
