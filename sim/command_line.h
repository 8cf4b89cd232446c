#pragma once

#include <span>
#include <string>
#include <string_view>

#include "sim/sim_options.h"

namespace vevedo::sim {

struct CommandLine {
  enum class Action { kRun, kHelp, kError };
  Action action = Action::kRun;
  SimOptions sim;
  // Where to publish the port's link; empty means the user's usual port names folder.
  std::string portsDir;
  // Where to log every command received (empty: no log).
  std::string commandLog;
  // For kError: what was wrong, in one line.
  std::string error;
};

// Reads the runner's arguments (without the program name). Options take their value as the next
// argument or after "=": --kind meter, --kind=meter.
CommandLine ParseCommandLine(std::span<const std::string_view> args);

std::string UsageText();

}  // namespace vevedo::sim
