// Runs the real vevedo-sim binary on a pseudo-terminal and talks to it the way the program's
// serial port does: through the published link, in raw mode.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "line/pseudo_terminal.h"
#include "protocol/frame_crc.h"
#include "tests/sim/reply_frames.h"

// Declared here so posix_spawn can hand the test's own environment to the simulator.
extern char** environ;

namespace vevedo::sim {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The simulator as a child process, with its standard output and error on pipes.
class SimProcess {
 public:
  // If either pipe cannot be made, the constructor returns with pid_ still -1, so Started()
  // reports false.
  explicit SimProcess(const std::vector<std::string>& args) {
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::vector<std::string> all = {VEVEDO_SIM_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers go into `all`, which must stay alive until posix_spawn has run.
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, VEVEDO_SIM_PATH, &actions, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its copies of the write ends so that reading hits end of file once the
    // child has exited.
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;
  // A child that is still running is killed and reaped; WaitForExit sets pid_ to -1 after reaping,
  // so an exited child is not signalled again.
  ~SimProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
  }

  bool Started() const { return pid_ > 0; }
  void Signal(int signal) const { kill(pid_, signal); }

  // The exit code, or -1 if it has not ended within the time or ended by a signal.
  int WaitForExit(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      int status = 0;
      // WNOHANG checks without waiting, and the loop retries every 10 ms until the deadline.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }

  std::string ReadAllOutput() { return Drain(out_); }
  std::string ReadAllErrors() { return Drain(err_); }

 private:
  // Reads until the pipe reaches end of file, a read fails, or 2 seconds pass with nothing to
  // read.
  static std::string Drain(int fd) {
    std::string text;
    char buffer[512];
    pollfd watch{fd, POLLIN, 0};
    while (poll(&watch, 1, 2000) > 0) {
      const ssize_t count = read(fd, buffer, sizeof buffer);
      if (count <= 0) break;
      text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
};

class SimRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = std::filesystem::temp_directory_path() / "vevedo-sim-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  bool LinkExists(const std::string& path) const {
    // lstat looks at the link itself, so a link whose target has gone still counts as existing.
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
  }

  bool WaitForLink(const std::string& path) const {
    const auto deadline = Clock::now() + 3s;
    while (Clock::now() < deadline) {
      if (LinkExists(path)) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  static int OpenRaw(const std::string& path) {
    // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal, and
    // O_NONBLOCK keeps a read from blocking.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) line::MakeRaw(fd);
    return fd;
  }

  // Reads until a well-checked reply named `name` arrives or the time is up.
  static std::string ReadUntilReply(int fd, std::string_view name) {
    std::vector<std::uint8_t> received;
    const auto deadline = Clock::now() + 3s;
    while (Clock::now() < deadline) {
      pollfd watch{fd, POLLIN, 0};
      // A 100 ms poll with no data simply loops again until the 3 second deadline.
      if (poll(&watch, 1, 100) <= 0 || (watch.revents & POLLIN) == 0) continue;
      std::uint8_t buffer[256];
      const ssize_t count = read(fd, buffer, sizeof buffer);
      if (count > 0) received.insert(received.end(), buffer, buffer + count);
      // Each pass parses everything received so far, so a reply split across several reads is
      // found once its final 0x0D arrives.
      const auto found = testing::GoodReplies(received, name);
      if (!found.empty()) return found.front().value;
    }
    // A fixed marker, so a failed EXPECT_EQ shows that no matching reply came rather than an empty
    // value.
    return "<none>";
  }

  std::string dir_;
};

TEST_F(SimRunnerTest, AnswersSyncOnThePublishedLinkAndRemovesItOnSigterm) {
  // With --port 5, the test expects the link com5 inside the ports folder, and the --serial value
  // back in the Idsn reply.
  SimProcess sim({"--ports-dir", dir_, "--port", "5", "--serial", "SIMRUNNER0000005", "--chunk"});
  ASSERT_TRUE(sim.Started());
  const std::string link = dir_ + "/com5";
  ASSERT_TRUE(WaitForLink(link));
  // rfind with position 0 only matches at the start, so this checks that the link's target begins
  // with /dev/.
  EXPECT_EQ(std::filesystem::read_symlink(link).string().rfind("/dev/", 0), 0u);

  const int fd = OpenRaw(link);
  ASSERT_GE(fd, 0);
  const std::vector<std::uint8_t> sync = protocol::BuildFrame("?Sync");
  ASSERT_EQ(write(fd, sync.data(), sync.size()), static_cast<ssize_t>(sync.size()));
  EXPECT_EQ(ReadUntilReply(fd, "Idsn"), "SIMRUNNER0000005");
  close(fd);

  // On SIGTERM the test expects exit code 0, the link removed, and a line naming the link and its
  // /dev target.
  sim.Signal(SIGTERM);
  EXPECT_EQ(sim.WaitForExit(3s), 0);
  EXPECT_FALSE(LinkExists(link));
  const std::string said = sim.ReadAllOutput();
  EXPECT_NE(said.find("controller on port 5: " + link + " -> /dev/"), std::string::npos) << said;
}

TEST_F(SimRunnerTest, LogsEachCommandWithItsTime) {
  const std::string log = dir_ + "/commands.log";
  SimProcess sim({"--ports-dir", dir_, "--port", "6", "--log-commands", log});
  ASSERT_TRUE(sim.Started());
  const std::string link = dir_ + "/com6";
  ASSERT_TRUE(WaitForLink(link));
  const int fd = OpenRaw(link);
  ASSERT_GE(fd, 0);
  std::vector<std::uint8_t> bytes = protocol::BuildFrame("?Sync");
  // The second frame carries a control byte and a backslash, and the simulator answers it with
  // Uerr 1.
  const std::vector<std::uint8_t> odd = protocol::BuildFrame(std::string("Xwrd\x01\\", 6));
  bytes.insert(bytes.end(), odd.begin(), odd.end());
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  // Without --serial, the test expects this serial number.
  EXPECT_EQ(ReadUntilReply(fd, "Idsn"), "SIM0000012345678");
  EXPECT_EQ(ReadUntilReply(fd, "Uerr"), "1");
  close(fd);
  sim.Signal(SIGTERM);
  EXPECT_EQ(sim.WaitForExit(3s), 0);

  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The log is expected to hold one line per command frame received, in order.
  ASSERT_EQ(lines.size(), 2u);
  const std::regex sync(R"(\d+\.\d{3} \?Sync)");
  // Each line is expected to start with seconds and three decimals, with the control byte and the
  // backslash written as escaped hex.
  const std::regex xwrd(R"(\d+\.\d{3} Xwrd\\x01\\x5C)");
  EXPECT_TRUE(std::regex_match(lines[0], sync)) << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], xwrd)) << lines[1];
}

TEST_F(SimRunnerTest, ReplacesAStaleLinkAndHangsUpWhenAsked) {
  const std::string link = dir_ + "/com1";
  // A dangling link at com1, the port used when --port is not given; the simulator is expected to
  // replace it.
  ASSERT_EQ(symlink("/dev/pts/gone", link.c_str()), 0);
  // --hangup 0.5 makes the simulator end on its own, with exit code 0 and no signal, and remove
  // its link.
  SimProcess sim({"--ports-dir", dir_, "--kind", "meter", "--hangup", "0.5"});
  ASSERT_TRUE(sim.Started());
  EXPECT_EQ(sim.WaitForExit(3s), 0);
  EXPECT_FALSE(LinkExists(link));
  EXPECT_NE(sim.ReadAllOutput().find("meter on port 1"), std::string::npos);
}

TEST_F(SimRunnerTest, LeavesSomethingThatIsNotALinkAlone) {
  const std::string path = dir_ + "/com2";
  // A directory stands where the link would go; the test expects exit code 1 and the directory
  // left in place.
  std::filesystem::create_directory(path);
  SimProcess sim({"--ports-dir", dir_, "--port", "2"});
  ASSERT_TRUE(sim.Started());
  EXPECT_EQ(sim.WaitForExit(3s), 1);
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_NE(sim.ReadAllErrors().find("not a link"), std::string::npos);
}

TEST_F(SimRunnerTest, InvalidOptionEndsWithCodeTwoAndAMessage) {
  // An unknown --kind is expected to end with code 2, name the option and its value, and create
  // nothing in the folder.
  SimProcess sim({"--ports-dir", dir_, "--kind", "toaster"});
  ASSERT_TRUE(sim.Started());
  EXPECT_EQ(sim.WaitForExit(3s), 2);
  EXPECT_NE(sim.ReadAllErrors().find("--kind toaster"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(SimRunnerTest, HelpListsTheOptions) {
  SimProcess sim({"--help"});
  ASSERT_TRUE(sim.Started());
  EXPECT_EQ(sim.WaitForExit(3s), 0);
  EXPECT_NE(sim.ReadAllOutput().find("--flow-rate"), std::string::npos);
}

}  // namespace
}  // namespace vevedo::sim
