/*
 * Sends the parsed subcommand to its runner, with the options and both streams passed along
 * unchanged.
 */
#include "cli/commands.h"

namespace vevedo::cli {

int Run(const Options& options, std::ostream& out, std::ostream& err) {
  switch (options.subcommand) {
    case Subcommand::kPorts:
      return RunPorts(options, out, err);
    case Subcommand::kInfo:
      return RunInfo(options, out, err);
    case Subcommand::kRecord:
      return RunRecord(options, out, err);
    case Subcommand::kSet:
      return RunSet(options, out, err);
    case Subcommand::kServe:
      return RunServe(options, out, err);
    case Subcommand::kRun:
      return RunProgram(options, out, err);
    case Subcommand::kHub:
      return RunHub(options, out, err);
  }
  // Reached only for a value outside the listed subcommands; 1 is returned as a plain failure.
  return 1;
}

}  // namespace vevedo::cli
