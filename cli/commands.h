#pragma once

#include <ostream>

#include "cli/command_line.h"

namespace vevedo::cli {

// The subcommands; each returns the process exit code (cli/exit_codes.h). Machine output goes to
// `out`, messages to `err`. They need a QCoreApplication.
int RunPorts(const Options& options, std::ostream& out, std::ostream& err);
int RunInfo(const Options& options, std::ostream& out, std::ostream& err);
int RunRecord(const Options& options, std::ostream& out, std::ostream& err);
int RunSet(const Options& options, std::ostream& out, std::ostream& err);
int RunServe(const Options& options, std::ostream& out, std::ostream& err);
// `run`: cli/run_program.cpp.
int RunProgram(const Options& options, std::ostream& out, std::ostream& err);
// `hub`: cli/hub_command.cpp.
int RunHub(const Options& options, std::ostream& out, std::ostream& err);

int Run(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace vevedo::cli
