/*
 * Checks ParseCommandLine, which turns the simulator's arguments into a CommandLine. The result
 * holds an action (run, help or error), the simulator options in sim, the ports directory and the
 * command log path. Tests cover the defaults, each option reaching its field in both the "--name
 * value" and "--name=value" forms, help, and a table of bad arguments. Each bad argument must give
 * kError with a message that names the offending option.
 */
#include "sim/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vevedo::sim {
namespace {

// Takes a vector so that tests can pass brace lists of literals.
CommandLine Parse(std::vector<std::string_view> args) { return ParseCommandLine(args); }

// With no arguments the action is run. The defaults are a controller on port 1 at 10 readings a
// second, password 1234, no ports directory and no chunking.
TEST(SimCommandLine, NoArgumentsServeAControllerOnPortOne) {
  const CommandLine line = Parse({});
  EXPECT_EQ(line.action, CommandLine::Action::kRun);
  EXPECT_EQ(line.sim.kind, InstrumentKind::kController);
  EXPECT_EQ(line.sim.portNumber, 1);
  EXPECT_DOUBLE_EQ(line.sim.flowRateHz, 10.0);
  EXPECT_EQ(line.sim.password, "1234");
  EXPECT_TRUE(line.portsDir.empty());
  EXPECT_FALSE(line.sim.faults.chunk);
}

TEST(SimCommandLine, EveryOptionReachesItsField) {
  // Mixes both option forms, for example "--flow-rate=25.5" and "--garbage=1". "--chunk" takes no
  // value. The seed is 2^64 − 1, so the full unsigned 64-bit range must parse. "SN 42" stays one
  // value despite its space.
  const CommandLine line = Parse({"--kind",
                                  "meter",
                                  "--port",
                                  "16",
                                  "--flow-rate=25.5",
                                  "--password",
                                  "98765",
                                  "--serial",
                                  "SN 42",
                                  "--seed",
                                  "18446744073709551615",
                                  "--corrupt",
                                  "0.25",
                                  "--chunk",
                                  "--garbage=1",
                                  "--drop",
                                  "0",
                                  "--hangup",
                                  "2.5",
                                  "--ports-dir",
                                  "/tmp/p"});
  // On failure the parser's own message is printed.
  ASSERT_EQ(line.action, CommandLine::Action::kRun) << line.error;
  EXPECT_EQ(line.sim.kind, InstrumentKind::kMeter);
  EXPECT_EQ(line.sim.portNumber, 16);
  EXPECT_DOUBLE_EQ(line.sim.flowRateHz, 25.5);
  EXPECT_EQ(line.sim.password, "98765");
  EXPECT_EQ(line.sim.serialNumber, "SN 42");
  EXPECT_EQ(line.sim.seed, 18446744073709551615ULL);
  EXPECT_DOUBLE_EQ(line.sim.faults.corruptFraction, 0.25);
  EXPECT_TRUE(line.sim.faults.chunk);
  EXPECT_DOUBLE_EQ(line.sim.faults.garbageFraction, 1.0);
  EXPECT_DOUBLE_EQ(line.sim.faults.dropFraction, 0.0);
  EXPECT_DOUBLE_EQ(line.sim.faults.hangupAfterSeconds, 2.5);
  EXPECT_EQ(line.portsDir, "/tmp/p");
}

// The log path must be non-empty: an empty value after '=' and a missing value are both errors.
TEST(SimCommandLine, LogCommandsTakesAFile) {
  EXPECT_TRUE(Parse({}).commandLog.empty());
  EXPECT_EQ(Parse({"--log-commands", "/tmp/c.log"}).commandLog, "/tmp/c.log");
  EXPECT_EQ(Parse({"--log-commands=/tmp/d.log"}).commandLog, "/tmp/d.log");
  EXPECT_EQ(Parse({"--log-commands="}).action, CommandLine::Action::kError);
  EXPECT_EQ(Parse({"--log-commands"}).action, CommandLine::Action::kError);
  EXPECT_NE(UsageText().find("--log-commands FILE"), std::string::npos);
}

TEST(SimCommandLine, SetpointLimitTakesASetPoint) {
  // Left out, the limit reads 0.0, while the error table refuses an explicit 0.
  EXPECT_DOUBLE_EQ(Parse({}).sim.setpointLimit, 0.0);
  EXPECT_DOUBLE_EQ(Parse({"--setpoint-limit", "42.5"}).sim.setpointLimit, 42.5);
  EXPECT_NE(UsageText().find("--setpoint-limit VALUE"), std::string::npos);
}

TEST(SimCommandLine, HelpIsAskedFor) {
  // Help wins even after other valid options.
  EXPECT_EQ(Parse({"--port", "3", "--help"}).action, CommandLine::Action::kHelp);
  EXPECT_NE(UsageText().find("--ports-dir"), std::string::npos);
}

class SimCommandLineError : public ::testing::TestWithParam<std::vector<std::string_view>> {};

TEST_P(SimCommandLineError, IsRefusedWithAMessageNamingTheOption) {
  const CommandLine line = Parse(GetParam());
  EXPECT_EQ(line.action, CommandLine::Action::kError);
  // The option name is cut at '=', so "--port=" is looked for as "--port". A bare "meter" has no
  // '=', so find gives npos and the whole word is used.
  const std::string_view first = GetParam().front();
  EXPECT_NE(line.error.find(first.substr(0, first.find('='))), std::string::npos) << line.error;
}

// From these and the accepted values above: the port must be 1 to 16; the flow rate must be
// positive and finite. The password must be all digits and at least four long ("123" is refused,
// "98765" is taken). The serial must be non-empty and the seed must not be negative. The fractions
// must be numbers no greater than 1. The hang-up time and the setpoint limit must not be 0. A flag
// such as "--chunk" refuses a value, and an argument that is not an option is refused.
INSTANTIATE_TEST_SUITE_P(BadArguments, SimCommandLineError,
                         ::testing::Values(std::vector<std::string_view>{"--kind", "toaster"},
                                           std::vector<std::string_view>{"--kind"},
                                           std::vector<std::string_view>{"--port", "0"},
                                           std::vector<std::string_view>{"--port", "17"},
                                           std::vector<std::string_view>{"--port", "2x"},
                                           std::vector<std::string_view>{"--port="},
                                           std::vector<std::string_view>{"--flow-rate", "0"},
                                           std::vector<std::string_view>{"--flow-rate", "-4"},
                                           std::vector<std::string_view>{"--flow-rate", "inf"},
                                           std::vector<std::string_view>{"--password", "123"},
                                           std::vector<std::string_view>{"--password", "12a4"},
                                           std::vector<std::string_view>{"--serial", ""},
                                           std::vector<std::string_view>{"--seed", "-1"},
                                           std::vector<std::string_view>{"--corrupt", "1.5"},
                                           std::vector<std::string_view>{"--garbage", "nan"},
                                           std::vector<std::string_view>{"--drop", "half"},
                                           std::vector<std::string_view>{"--hangup", "0"},
                                           std::vector<std::string_view>{"--ports-dir="},
                                           std::vector<std::string_view>{"--setpoint-limit", "0"},
                                           std::vector<std::string_view>{"--setpoint-limit", "x"},
                                           std::vector<std::string_view>{"--bogus"},
                                           std::vector<std::string_view>{"meter"},
                                           std::vector<std::string_view>{"--chunk=yes"}));

}  // namespace
}  // namespace vevedo::sim
