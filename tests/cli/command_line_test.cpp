/*
 * Tests the command-line parser in three layers: ParseDuration and ParseListenAddress on texts
 * they take or refuse, then ParseCommandLine for each subcommand. Each successful parse fills
 * `options`. Each refusal leaves `options` empty, sets exitCode 1, and puts a message in `err`
 * that begins with the matching usage line. Help and version leave `options` empty, set exit 0,
 * and write to `out` only. Parameterized suites hold the cases as table rows, and the PrintTo
 * overloads make gtest show each row by its text.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vevedo::cli {
namespace {

using namespace std::chrono_literals;

// One row of the duration table; an empty `expected` means the text must be refused.
struct DurationCase {
  std::string text;
  std::optional<std::chrono::milliseconds> expected;
};

// gtest calls this overload when it prints a failing parameter, so the row shows as its quoted
// text; the empty text prints as a pair of quotes.
void PrintTo(const DurationCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class DurationTest : public ::testing::TestWithParam<DurationCase> {};

TEST_P(DurationTest, ReadsTheTextOrRefusesIt) {
  // Comparing the optionals passes when both are empty or both hold the same duration.
  EXPECT_EQ(ParseDuration(GetParam().text), GetParam().expected) << GetParam().text;
}

// Accepted: the units ms, s, m and h; a bare number counts as seconds ("42" gives 42 s); fractions
// scale, so "1.5s" gives 1500 ms and "0.25h" gives 15 min. Refused: empty text, a unit alone,
// zero, a negative, an inner space, the unit "d", exponent form, nan and inf, an amount under one
// millisecond, an amount too large, and extra letters after a unit.
INSTANTIATE_TEST_SUITE_P(
    Texts, DurationTest,
    ::testing::Values(DurationCase{"90s", 90s}, DurationCase{"15m", 15min}, DurationCase{"2h", 2h},
                      DurationCase{"500ms", 500ms}, DurationCase{"1.5s", 1500ms},
                      DurationCase{"0.25h", 15min}, DurationCase{"42", 42s},
                      DurationCase{"", std::nullopt}, DurationCase{"s", std::nullopt},
                      DurationCase{"0s", std::nullopt}, DurationCase{"-5s", std::nullopt},
                      DurationCase{"5 s", std::nullopt}, DurationCase{"5d", std::nullopt},
                      DurationCase{"1e3s", std::nullopt}, DurationCase{"nan", std::nullopt},
                      DurationCase{"inf", std::nullopt}, DurationCase{"0.0001ms", std::nullopt},
                      DurationCase{"99999999999h", std::nullopt}, DurationCase{"5sm", std::nullopt},
                      DurationCase{"5mss", std::nullopt}));

// The IPv6 host is written in brackets and comes back without them, and port 0 is accepted. The
// refused texts lack a port or a host, have an empty port, exceed 65535, are negative, or have a
// non-digit after the port.
TEST(ListenAddress, TakesHostAndPort) {
  const auto v4 = ParseListenAddress("127.0.0.1:9105");
  ASSERT_TRUE(v4);
  EXPECT_EQ(v4->host, "127.0.0.1");
  EXPECT_EQ(v4->port, 9105);
  const auto v6 = ParseListenAddress("[::1]:0");
  ASSERT_TRUE(v6);
  EXPECT_EQ(v6->host, "::1");
  EXPECT_EQ(v6->port, 0);
  for (const char* bad : {"127.0.0.1", ":9105", "127.0.0.1:", "127.0.0.1:65536", "h:-1", "h:1x"}) {
    EXPECT_FALSE(ParseListenAddress(bad)) << bad;
  }
}

// Lets each test write its arguments as a braced list, which becomes the std::vector<std::string>
// handed to ParseCommandLine.
ParsedCommandLine Parse(std::vector<std::string> arguments) { return ParseCommandLine(arguments); }

TEST(CliCommandLine, EachSubcommandTakesItsOptions) {
  // A bare --timeout is read as seconds, like a bare duration, so "2.5" gives 2500 ms.
  const auto info = Parse({"info", "--port", "3", "--json", "--timeout", "2.5"});
  ASSERT_TRUE(info.options) << info.err;
  EXPECT_EQ(info.options->subcommand, Subcommand::kInfo);
  ASSERT_EQ(info.options->ports.size(), 1u);
  EXPECT_EQ(info.options->ports[0].number, 3);
  EXPECT_TRUE(info.options->json);
  EXPECT_EQ(info.options->timeout, 2500ms);

  // --device fills a port entry whose number stays 0 and whose device holds the path.
  const auto record = Parse({"record", "--device", "/dev/ttyUSB0", "--output", "f.csv",
                             "--duration", "15m", "--count", "7"});
  ASSERT_TRUE(record.options) << record.err;
  EXPECT_EQ(record.options->ports[0].number, 0);
  EXPECT_EQ(record.options->ports[0].device, "/dev/ttyUSB0");
  EXPECT_EQ(record.options->output, "f.csv");
  EXPECT_EQ(record.options->duration, 15min);
  EXPECT_EQ(record.options->count, 7);
  // No --timeout was given, so this is the default.
  EXPECT_EQ(record.options->timeout, 5000ms);

  // Words that are not options become assignments in the order given; "zero" has no '=' and is
  // still kept.
  const auto set = Parse({"set", "--port", "1", "--password", "1234", "gas=Air", "zero", "--yes"});
  ASSERT_TRUE(set.options) << set.err;
  EXPECT_EQ(set.options->password, "1234");
  EXPECT_EQ(set.options->assignments, (std::vector<std::string>{"gas=Air", "zero"}));
  EXPECT_TRUE(set.options->yes);

  const auto serve =
      Parse({"serve", "--port", "1", "--port", "2", "--device", "tcp://127.0.0.1:4001", "--device",
             "rfc2217://lab-7:4002", "--listen", "0.0.0.0:9000"});
  ASSERT_TRUE(serve.options) << serve.err;
  // Each --port and each --device adds one entry in command-line order, so the second --device
  // lands at index 3.
  EXPECT_EQ(serve.options->ports.size(), 4u);
  EXPECT_EQ(serve.options->ports[3].device, "rfc2217://lab-7:4002");
  EXPECT_EQ(serve.options->listen.host, "0.0.0.0");
  EXPECT_EQ(serve.options->listen.port, 9000);
  // Without --listen, serve uses port 9105.
  EXPECT_EQ(Parse({"serve", "--port", "1"}).options->listen.port, 9105);

  const auto run =
      Parse({"run", "--port", "2", "--password", "1234", "--profile", "p.csv", "--output", "r.csv",
             "--ramp-step", "0.5", "--on-stop", "2.5", "--force"});
  ASSERT_TRUE(run.options) << run.err;
  EXPECT_EQ(run.options->subcommand, Subcommand::kRun);
  EXPECT_EQ(run.options->profile, "p.csv");
  EXPECT_EQ(run.options->output, "r.csv");
  // --ramp-step and --on-stop are plain numbers, not durations.
  EXPECT_EQ(run.options->rampStep, 0.5);
  EXPECT_EQ(run.options->onStop, 2.5);
  EXPECT_TRUE(run.options->force);
  const auto plainRun = Parse({"run", "--port", "2", "--password", "1234", "--profile", "p.csv"});
  ASSERT_TRUE(plainRun.options) << plainRun.err;
  // The run defaults: a ramp step of 1.0, no on-stop value, no force and no output file.
  EXPECT_EQ(plainRun.options->rampStep, 1.0);
  EXPECT_FALSE(plainRun.options->onStop);
  EXPECT_FALSE(plainRun.options->force);
  EXPECT_TRUE(plainRun.options->output.empty());
}

// The message for an unknown subcommand names every subcommand the usage line names.
TEST(CliCommandLine, AnUnknownSubcommandIsAnsweredWithEverySubcommand) {
  // The subcommand names are taken from the usage line itself, so the check follows any name added
  // there.
  const ParsedCommandLine parsed = ParseCommandLine({"frobnicate"});
  const std::string usage = UsageLine();
  // 11 is the length of "vevedo-cli ", so `begin` points at the first name, and the list ends at
  // the next space, as in "ports|info|…".
  const std::size_t begin = usage.find("vevedo-cli ") + 11;
  std::string_view names(usage);
  names = names.substr(begin, usage.find(' ', begin) - begin);
  int named = 0;
  // Each pass takes the name up to the next '|' or the end. The `<=` lets the final name, which
  // has no bar after it, take its pass. For "a|b": at 0 the bar is at 1, giving "a"; at 2 the end
  // is 3, giving "b"; at then becomes 4, which stops the loop with named at 2.
  for (std::size_t at = 0; at <= names.size(); ++named) {
    const std::size_t bar = std::min(names.find('|', at), names.size());
    const std::string name(names.substr(at, bar - at));
    // The leading space makes each name match only where a word starts in the message.
    EXPECT_NE(parsed.err.find(" " + name), std::string::npos) << name << " in " << parsed.err;
    at = bar + 1;
  }
  EXPECT_GE(named, 6);
}

// One refused command line, the prefix its error must start with, and a fragment that error must
// contain.
struct UsageCase {
  std::vector<std::string> arguments;
  std::string usage;    // the start of the usage line expected
  std::string message;  // a part of the message expected
};

// Prints the arguments joined by spaces, so a failing row is shown as the command it stands for.
void PrintTo(const UsageCase& c, std::ostream* out) {
  for (const std::string& argument : c.arguments) *out << argument << ' ';
}

class CliUsageError : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CliUsageError, ExitsWithOneAndTheUsageLine) {
  const ParsedCommandLine parsed = ParseCommandLine(GetParam().arguments);
  EXPECT_FALSE(parsed.options);
  EXPECT_EQ(parsed.exitCode, 1);
  // rfind with position 0 can match only at the start, so this checks that `err` begins with the
  // usage text.
  EXPECT_EQ(parsed.err.rfind(GetParam().usage, 0), 0u) << parsed.err;
  EXPECT_NE(parsed.err.find(GetParam().message), std::string::npos) << parsed.err;
}

// An empty command line and an unknown subcommand both get the general usage line, which lists the
// subcommands; every other row gets its own subcommand's line. Note that info refuses a second
// --port, while serve, tested above, accepts repeats. A comma decimal in --on-stop is refused like
// a negative. Device addresses are checked for their scheme and for a port from 1 to 65535. hub
// needs something to serve, needs a --port, and refuses the same Comm Port under both --share and
// --share-read-only.
INSTANTIATE_TEST_SUITE_P(
    Lines, CliUsageError,
    ::testing::Values(
        UsageCase{{}, "Usage: vevedo-cli ports|info", "subcommand"},
        UsageCase{{"frobnicate"}, "Usage: vevedo-cli ports|info", "frobnicate"},
        UsageCase{{"info"}, "Usage: vevedo-cli info", "--port N or --device PATH"},
        UsageCase{{"info", "--port", "17"}, "Usage: vevedo-cli info", "--port"},
        UsageCase{{"info", "--port", "x"}, "Usage: vevedo-cli info", "--port"},
        UsageCase{
            {"info", "--port", "1", "--device", "/dev/x"}, "Usage: vevedo-cli info", "excludes"},
        UsageCase{{"info", "--port", "1", "--port", "2"}, "Usage: vevedo-cli info", "--port"},
        UsageCase{{"record", "--port", "1", "--duration", "soon"},
                  "Usage: vevedo-cli record",
                  "--duration soon"},
        UsageCase{{"record", "--port", "1", "--count", "0"}, "Usage: vevedo-cli record", "--count"},
        UsageCase{{"set", "--port", "1", "gas=Air"}, "Usage: vevedo-cli set", "--password"},
        UsageCase{{"set", "--port", "1", "--password", "1234"}, "Usage: vevedo-cli set", "changes"},
        UsageCase{{"serve", "--port", "1", "--listen", "nowhere"},
                  "Usage: vevedo-cli serve",
                  "--listen nowhere"},
        UsageCase{{"info", "--port", "1", "--timeout", "0"}, "Usage: vevedo-cli info", "--timeout"},
        UsageCase{
            {"run", "--port", "1", "--password", "1234"}, "Usage: vevedo-cli run", "--profile"},
        UsageCase{{"run", "--port", "1", "--profile", "p"}, "Usage: vevedo-cli run", "--password"},
        UsageCase{
            {"run", "--port", "1", "--password", "1234", "--profile", "p", "--ramp-step", "0.05"},
            "Usage: vevedo-cli run",
            "--ramp-step"},
        UsageCase{{"run", "--port", "1", "--password", "1234", "--profile", "p", "--on-stop", "-1"},
                  "Usage: vevedo-cli run",
                  "--on-stop -1"},
        UsageCase{
            {"run", "--port", "1", "--password", "1234", "--profile", "p", "--on-stop", "1,5"},
            "Usage: vevedo-cli run",
            "--on-stop 1,5"},
        UsageCase{{"info", "--device", "udp://lab-7:4001"},
                  "Usage: vevedo-cli info",
                  "--device udp://lab-7:4001: unknown kind of address"},
        UsageCase{{"record", "--device", "tcp://lab-7"},
                  "Usage: vevedo-cli record",
                  "--device tcp://lab-7: no port number"},
        UsageCase{{"serve", "--device", "rfc2217://lab-7:0"},
                  "Usage: vevedo-cli serve",
                  "the port must be a number from 1 to 65535"},
        UsageCase{{"hub", "--port", "1"}, "Usage: vevedo-cli hub", "nothing to serve"},
        UsageCase{{"hub", "--listen", "127.0.0.1:0"}, "Usage: vevedo-cli hub", "--port N"},
        UsageCase{{"hub", "--port", "1", "--listen", "nowhere"},
                  "Usage: vevedo-cli hub",
                  "--listen nowhere"},
        UsageCase{{"hub", "--port", "1", "--listen-read-only", "h:x"},
                  "Usage: vevedo-cli hub",
                  "--listen-read-only h:x"},
        UsageCase{{"hub", "--port", "1", "--share", "17"}, "Usage: vevedo-cli hub", "--share"},
        UsageCase{{"hub", "--port", "1", "--share", "5", "--share-read-only", "5"},
                  "Usage: vevedo-cli hub",
                  "Comm Port 5 is shared twice"},
        UsageCase{{"hub", "--port", "1", "--share", "5", "--metrics", "x"},
                  "Usage: vevedo-cli hub",
                  "--metrics x"}));

// hub collects each repeated --listen and --listen-read-only into its own list, keeps --allow
// ranges as text, records shared Comm Port numbers, and holds --metrics as an optional address. It
// accepts --device in place of --port.
TEST(CliCommandLine, HubTakesItsEndpointsAndPorts) {
  const auto hub =
      Parse({"hub", "--device", "/dev/ttyUSB0", "--listen", "127.0.0.1:7000", "--listen",
             "[::1]:7001", "--listen-read-only", "0.0.0.0:7002", "--allow", "10.0.0.0/8", "--share",
             "5", "--share-read-only", "6", "--metrics", "127.0.0.1:9105"});
  ASSERT_TRUE(hub.options) << hub.err;
  const HubOptions& options = hub.options->hub;
  EXPECT_EQ(hub.options->subcommand, Subcommand::kHub);
  ASSERT_EQ(options.listen.size(), 2u);
  EXPECT_EQ(options.listen[1].host, "::1");
  EXPECT_EQ(options.listen[1].port, 7001);
  ASSERT_EQ(options.listenReadOnly.size(), 1u);
  EXPECT_EQ(options.listenReadOnly[0].port, 7002);
  EXPECT_EQ(options.allow, std::vector<std::string>{"10.0.0.0/8"});
  EXPECT_EQ(options.share, std::vector<int>{5});
  EXPECT_EQ(options.shareReadOnly, std::vector<int>{6});
  ASSERT_TRUE(options.metrics);
  EXPECT_EQ(options.metrics->port, 9105);
}

TEST(CliCommandLine, HelpAndVersionGoToStandardOutputWithExitZero) {
  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{"--help"}, {"set", "--help"}, {"--version"}}) {
    // Each of these inputs must produce text on `out` alone, with no options and exit code 0.
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.exitCode, 0);
    EXPECT_FALSE(parsed.out.empty());
    EXPECT_TRUE(parsed.err.empty());
  }
  // The help for a subcommand is specific to it: set's help mentions new-password.
  EXPECT_NE(ParseCommandLine({"set", "--help"}).out.find("new-password"), std::string::npos);
  // The version output is the program name, the build's VEVEDO_VERSION and a newline.
  EXPECT_EQ(ParseCommandLine({"--version"}).out, "vevedo-cli " VEVEDO_VERSION "\n");
}

}  // namespace
}  // namespace vevedo::cli
