#pragma once

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "line/port_route.h"

namespace vevedo::cli {

using line::PortAddress;

enum class Subcommand { kPorts, kInfo, kRecord, kSet, kServe, kRun, kHub };

struct ListenAddress {
  std::string host;
  int port = 0;  // 0: any free port (the one taken is printed)
};

// What `hub` serves its one instrument to.
struct HubOptions {
  std::vector<ListenAddress> listen;          // TCP endpoints speaking the instrument's frames
  std::vector<ListenAddress> listenReadOnly;  // the same, for clients that may only watch
  std::vector<int> share;                     // Comm Ports published as pseudo-terminals
  std::vector<int> shareReadOnly;
  std::vector<std::string> allow;  // CIDR ranges a non-loopback endpoint accepts clients from
  std::optional<ListenAddress> metrics;
};

// Everything the command line asked for, checked for form (not yet against the instrument).
struct Options {
  Subcommand subcommand = Subcommand::kPorts;
  std::vector<PortAddress> ports;  // one for info, record, set; one or more for serve
  bool json = false;
  std::chrono::milliseconds timeout{5000};
  std::string output;  // record: empty for standard output; run: empty for no recording
  std::optional<std::chrono::milliseconds> duration;
  std::optional<long long> count;
  bool total = false;  // record: the running total in two more columns
  std::string password;
  std::vector<std::string> assignments;  // set: KEY=VALUE texts and the word zero
  bool yes = false;
  ListenAddress listen{"127.0.0.1", 9105};
  std::string profile;           // run: the set point program
  double rampStep = 1.0;         // run: seconds between the points of a ramp
  std::optional<double> onStop;  // run: the set point to leave behind
  bool force = false;            // run: even if the instrument will not follow
  HubOptions hub;
};

// What reading the command line came to: options to run, or text to print and an exit code
// (help: 0 on standard output; a usage error: 1 on standard error, with the usage line).
struct ParsedCommandLine {
  std::optional<Options> options;
  int exitCode = 0;
  std::string out;
  std::string err;
};

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// "90s", "15m", "2h", "500ms", or a number of seconds; fractions allowed; above zero.
std::optional<std::chrono::milliseconds> ParseDuration(std::string_view text);
// "HOST:PORT" with a port from 0 to 65535.
std::optional<ListenAddress> ParseListenAddress(std::string_view text);

// The one-line usage of a subcommand ("Usage: vevedo-cli info --port N ...").
std::string UsageLine(Subcommand subcommand);
std::string UsageLine();

// A usage error of a subcommand: its usage line, then the fault, on `err`; returns kExitUsage.
int UsageError(Subcommand subcommand, std::ostream& err, const std::string& message);

}  // namespace vevedo::cli
