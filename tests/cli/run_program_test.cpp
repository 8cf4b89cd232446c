// vevedo-cli run end to end: the real vevedo-cli against the real vevedo-sim on a pseudo-terminal.
// The simulator logs every command it receives with its time; that log is the judge of what was
// sent and when.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vevedo::cli {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Polls `done` until it holds or the time is up; a check a few times a second is all a test of a
// process needs, and the deadline keeps a fault from hanging the suite.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A child process with its standard output and error in files.
class Child {
 public:
  Child(const std::string& program, const std::vector<std::string>& args, const std::string& out,
        const std::string& err)
      : out_(out), err_(err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool Started() const { return pid_ > 0; }
  void Signal(int signal) const {
    if (pid_ > 0) kill(pid_, signal);
  }
  // The exit code; -1 when it did not end in time (it is killed then) or ended by a signal.
  int Wait(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return exitCode_;
    int status = 0;
    const bool ended = WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
    if (!ended) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    exitCode_ = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exitCode_;
  }
  std::string Out() const { return ReadFile(out_); }
  std::string Err() const { return ReadFile(err_); }

 private:
  pid_t pid_ = -1;
  int exitCode_ = -1;
  std::string out_;
  std::string err_;
};

// One command as the simulator logged it: seconds since its start and the command text.
struct Logged {
  double seconds;
  std::string text;
};

class RunProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = std::filesystem::temp_directory_path() / "vevedo-run-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    sim_.reset();
    std::filesystem::remove_all(dir_);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string Device() const { return Path("com9"); }

  void StartSim(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--ports-dir",       dir_, "--port", "9", "--log-commands",
                                     Path("commands.log")};
    args.insert(args.end(), extra.begin(), extra.end());
    sim_ = std::make_unique<Child>(VEVEDO_SIM_PATH, args, Path("sim.out"), Path("sim.err"));
    ASSERT_TRUE(sim_->Started());
    struct stat info {};
    ASSERT_TRUE(WaitFor([&] { return lstat(Device().c_str(), &info) == 0; }, 5s))
        << ReadFile(Path("sim.err"));
  }

  std::string WriteProfile(const std::string& text) {
    const std::string path = Path("profile.csv");
    std::ofstream(path) << text;
    return path;
  }

  std::unique_ptr<Child> StartCli(const std::vector<std::string>& args) {
    auto cli = std::make_unique<Child>(VEVEDO_CLI_PATH, args, Path("cli.out"), Path("cli.err"));
    EXPECT_TRUE(cli->Started());
    return cli;
  }

  std::vector<std::string> RunArgs(const std::string& profile,
                                   const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> args = {"run",       "--device", Device(),    "--password", "1234",
                                     "--profile", profile,    "--timeout", "10"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

  std::vector<Logged> Commands(const std::string& prefix) const {
    std::vector<Logged> commands;
    std::istringstream log(ReadFile(Path("commands.log")));
    std::string line;
    while (std::getline(log, line)) {
      const std::size_t blank = line.find(' ');
      if (blank == std::string::npos) continue;
      const std::string text = line.substr(blank + 1);
      if (text.rfind(prefix, 0) == 0) commands.push_back({std::stod(line.substr(0, blank)), text});
    }
    return commands;
  }

  std::string dir_;
  std::unique_ptr<Child> sim_;
};

// How late a set point may reach the instrument: the program's pace, one command every 100 ms.
constexpr double kOnTime = 0.1;
// What a busy shared machine adds on its own: a bare 50 ms sleep here wakes up to 120 ms late
// under a full build. A set point later than this is the program's fault.
constexpr double kWorstStall = 0.25;

TEST_F(RunProgramTest, StepRampAndHoldArriveOnTimeConfirmedAndRecorded) {
  StartSim();
  const std::string profile = WriteProfile(
      "# step, ramp, hold, step down\n"
      "0,10\n"
      "1,30\n"
      "3,50,ramp   # 35, 40, 45 on the way\n"
      "\n"
      "5,50\n"
      "5.5,20\n"
      "6.5,20\n");
  const std::string csv = Path("run.csv");
  auto cli = StartCli(RunArgs(profile, {"--ramp-step", "0.5", "--on-stop", "0", "--output", csv}));
  ASSERT_EQ(cli->Wait(20s), 0) << cli->Err();

  // Every set point in order, as the window writes it, the stop value last.
  const std::vector<Logged> sent = Commands("Sinv");
  struct Expected {
    double at;
    std::string text;
  };
  const std::vector<Expected> expected = {{0, "Sinv10.00"}, {1, "Sinv30.00"},   {1.5, "Sinv35.00"},
                                          {2, "Sinv40.00"}, {2.5, "Sinv45.00"}, {3, "Sinv50.00"},
                                          {5, "Sinv50.00"}, {5.5, "Sinv20.00"}, {6.5, "Sinv20.00"},
                                          {-1, "Sinv0.000"}};
  ASSERT_EQ(sent.size(), expected.size()) << ReadFile(Path("commands.log"));
  std::vector<double> lateness;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].text + " at " + std::to_string(expected[i].at));
    EXPECT_EQ(sent[i].text, expected[i].text);
    if (expected[i].at < 0) continue;
    // Times relative to the first set point, which goes out the moment the run starts. The log
    // has millisecond resolution.
    const double late = sent[i].seconds - sent[0].seconds - expected[i].at;
    EXPECT_GE(late, -0.002) << "sent early";
    EXPECT_LE(late, kWorstStall);
    lateness.push_back(late);
  }
  std::sort(lateness.begin(), lateness.end());
  const double median = lateness[lateness.size() / 2];
  EXPECT_LE(median, kOnTime);
  std::cout << "set point lateness at the simulator: median " << median * 1000 << " ms, worst "
            << lateness.back() * 1000 << " ms\n";
  // The stop value follows the last row's confirmation, not the clock.
  EXPECT_GE(sent.back().seconds - sent[0].seconds, 6.5);

  const std::string out = cli->Out();
  EXPECT_NE(out.find("set points sent: 10, confirmed: 10, refused or different: 0"),
            std::string::npos)
      << out;
  EXPECT_EQ(cli->Err().find("keeps the set point"), std::string::npos) << cli->Err();

  // The recording: record's header and columns, the set point the instrument reported beside
  // the flow, elapsed time counted from the start of the program.
  std::istringstream rows(ReadFile(csv));
  std::string line;
  ASSERT_TRUE(std::getline(rows, line));
  EXPECT_EQ(line, "time,elapsed_s,flow,unit,gas,setpoint,valve");
  int count = 0;
  double lastElapsed = -1;
  bool sawStart = false;
  bool sawHold = false;
  bool sawEnd = false;
  while (std::getline(rows, line)) {
    ++count;
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
    ASSERT_EQ(fields.size(), 7u) << line;
    EXPECT_EQ(fields[0].back(), 'Z') << line;
    const double elapsed = std::stod(fields[1]);
    EXPECT_GT(elapsed, lastElapsed) << line;
    lastElapsed = elapsed;
    EXPECT_EQ(fields[3], "scc/s");
    EXPECT_EQ(fields[6], "Automatic");
    const double setpoint = std::stod(fields[5]);
    if (elapsed > 0.3 && elapsed < 0.9) sawStart |= setpoint == 10;
    if (elapsed > 5.8 && elapsed < 6.4) sawEnd |= setpoint == 20;
    // Throughout the hold the instrument reports the set point the ramp ended on.
    if (elapsed > 3.3 && elapsed < 4.9) {
      sawHold = true;
      EXPECT_EQ(setpoint, 50) << line;
    }
  }
  EXPECT_TRUE(sawStart && sawHold && sawEnd) << ReadFile(csv);
  // The simulator reports ten readings a second over the 6.5 s of the program.
  EXPECT_GE(count, 50);
}

TEST_F(RunProgramTest, RefusedSetpointIsReportedTheRunGoesOnAndExits4) {
  StartSim({"--setpoint-limit", "40"});
  const std::string profile = WriteProfile("0,10\n0.5,60\n1,20\n");
  auto cli = StartCli(RunArgs(profile));
  ASSERT_EQ(cli->Wait(20s), 4) << cli->Err();
  const std::string err = cli->Err();
  EXPECT_NE(err.find("the instrument refused the set point 60 (line 2, at 0.500 s) (Uerr); it "
                     "holds 10"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("keeps the set point 20"), std::string::npos) << err;
  const std::vector<Logged> sent = Commands("Sinv");
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2].text, "Sinv20.00");
  EXPECT_NE(cli->Out().find("set points sent: 3, confirmed: 2, refused or different: 1"),
            std::string::npos)
      << cli->Out();
}

struct RefusalCase {
  std::string name;
  std::vector<std::string> simArgs;
  std::string profile;
  std::vector<std::string> runArgs;
  std::string message;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) { return out << c.name; }

class RunRefusalTest : public RunProgramTest, public testing::WithParamInterface<RefusalCase> {};

// Each is a usage error found before anything is sent: not one set point reaches the instrument.
TEST_P(RunRefusalTest, UsageErrorAndNothingSent) {
  const RefusalCase& c = GetParam();
  StartSim(c.simArgs);
  auto cli = StartCli(RunArgs(WriteProfile(c.profile), c.runArgs));
  EXPECT_EQ(cli->Wait(20s), 1);
  const std::string err = cli->Err();
  EXPECT_NE(err.find(c.message), std::string::npos) << err;
  EXPECT_NE(err.find("Usage: vevedo-cli run"), std::string::npos) << err;
  EXPECT_TRUE(Commands("Sinv").empty()) << ReadFile(Path("commands.log"));
}

INSTANTIATE_TEST_SUITE_P(
    Checks, RunRefusalTest,
    testing::Values(RefusalCase{"Meter",
                                {"--kind", "meter"},
                                "0,10\n",
                                {},
                                "is a meter: it has no set point to run a program on"},
                    RefusalCase{"AboveFullScale",
                                {},
                                "0,10\n1,50\n2,150,ramp\n",
                                {},
                                "line 3: set point 150 is above the instrument's full scale 100"},
                    RefusalCase{"OnStopAboveFullScale",
                                {},
                                "0,10\n",
                                {"--on-stop", "101"},
                                "--on-stop 101 is above the instrument's full scale 100"},
                    RefusalCase{"WrongPassword",
                                {"--password", "5678"},
                                "0,10\n",
                                {},
                                "wrong password: nothing was sent"},
                    RefusalCase{"MalformedProfile",
                                {},
                                "0,10\n\n# x\n2;30\n",
                                {},
                                "line 4: expected seconds,setpoint or seconds,setpoint,ramp"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST_F(RunProgramTest, AnalogSourceRefusedUnlessForced) {
  StartSim();
  auto set = StartCli({"set", "--device", Device(), "--password", "1234", "source=4-20mA"});
  ASSERT_EQ(set->Wait(20s), 0) << set->Err();
  const std::string profile = WriteProfile("0,12.5\n");
  auto cli = StartCli(RunArgs(profile));
  EXPECT_EQ(cli->Wait(20s), 1);
  EXPECT_NE(cli->Err().find("the set point source is \"4-20mA\", not \"Duvoro Module/RS-232\": "
                            "the instrument will not follow the program (--force runs it anyway)"),
            std::string::npos)
      << cli->Err();
  EXPECT_TRUE(Commands("Sinv").empty());

  auto forced = StartCli(RunArgs(profile, {"--force"}));
  EXPECT_EQ(forced->Wait(20s), 0) << forced->Err();
  const std::vector<Logged> sent = Commands("Sinv");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].text, "Sinv12.50");
}

TEST_F(RunProgramTest, ValveNotAutomaticRefused) {
  StartSim();
  auto set = StartCli({"set", "--device", Device(), "--password", "1234", "valve=closed"});
  ASSERT_EQ(set->Wait(20s), 0) << set->Err();
  auto cli = StartCli(RunArgs(WriteProfile("0,12.5\n")));
  EXPECT_EQ(cli->Wait(20s), 1);
  EXPECT_NE(cli->Err().find("the valve mode is \"Closed\", not \"Automatic\": the instrument "
                            "will not follow the program"),
            std::string::npos)
      << cli->Err();
  EXPECT_TRUE(Commands("Sinv").empty());
}

// Ctrl+C mid-run: with --on-stop that set point goes out and is confirmed before the exit;
// without it the instrument keeps what it has and the operator is told.
TEST_F(RunProgramTest, InterruptSendsTheStopSetpoint) {
  StartSim();
  const std::string profile = WriteProfile("0,10\n60,20\n");
  auto cli = StartCli(RunArgs(profile, {"--on-stop", "2.5"}));
  ASSERT_TRUE(WaitFor([&] { return !Commands("Sinv").empty(); }, 15s));
  // A set point still awaiting its reply is confirmed before the stop set point goes out.
  cli->Signal(SIGINT);
  ASSERT_EQ(cli->Wait(15s), 0) << cli->Err();
  const std::vector<Logged> sent = Commands("Sinv");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].text, "Sinv10.00");
  EXPECT_EQ(sent[1].text, "Sinv2.500");
  EXPECT_NE(cli->Err().find("stopped at"), std::string::npos) << cli->Err();
  EXPECT_NE(cli->Out().find("confirmed: 2"), std::string::npos) << cli->Out();
}

TEST_F(RunProgramTest, InterruptWithoutStopSetpointKeepsTheLastOne) {
  StartSim();
  auto cli = StartCli(RunArgs(WriteProfile("0,10\n60,20\n")));
  ASSERT_TRUE(WaitFor([&] { return !Commands("Sinv").empty(); }, 15s));
  cli->Signal(SIGINT);
  ASSERT_EQ(cli->Wait(15s), 0) << cli->Err();
  EXPECT_EQ(Commands("Sinv").size(), 1u);
  EXPECT_NE(cli->Err().find("the instrument keeps the set point 10"), std::string::npos)
      << cli->Err();
}

TEST_F(RunProgramTest, VanishingDeviceExits3NamingTheLastConfirmedSetpoint) {
  StartSim();
  const std::string csv = Path("run.csv");
  auto cli = StartCli(RunArgs(WriteProfile("0,10\n60,20\n"), {"--on-stop", "0", "--output", csv}));
  // The recording shows the set point once the instrument has confirmed it.
  ASSERT_TRUE(
      WaitFor([&] { return ReadFile(csv).find(",10,Automatic") != std::string::npos; }, 15s));
  sim_->Signal(SIGKILL);
  ASSERT_EQ(cli->Wait(15s), 3) << cli->Err();
  EXPECT_NE(cli->Err().find("vanished"), std::string::npos) << cli->Err();
  EXPECT_NE(cli->Err().find("the last confirmed set point is 10"), std::string::npos) << cli->Err();
}

}  // namespace
}  // namespace vevedo::cli
