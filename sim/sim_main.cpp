/*
 * Parses the arguments after the program name, then prints the usage text, reports a parse error,
 * or serves the instrument on a pseudo-terminal.
 */
#include <iostream>
#include <string_view>
#include <vector>

#include "sim/command_line.h"
#include "sim/pty_runner.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const vevedo::sim::CommandLine line = vevedo::sim::ParseCommandLine(args);
  switch (line.action) {
    case vevedo::sim::CommandLine::Action::kHelp:
      std::cout << vevedo::sim::UsageText();
      return 0;
    case vevedo::sim::CommandLine::Action::kError:
      std::cerr << "vevedo-sim: " << line.error << "\n"
                << "Try 'vevedo-sim --help' for the options.\n";
      // 2 keeps a usage error apart from the runner's own 0 and 1.
      return 2;
    case vevedo::sim::CommandLine::Action::kRun:
      break;
  }
  return vevedo::sim::RunOnPseudoTerminal(line, std::cout, std::cerr);
}
