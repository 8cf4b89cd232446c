#pragma once

#include <ostream>

#include "sim/command_line.h"

namespace vevedo::sim {

// Serves the instrument on a fresh pseudo-terminal published as the link "comN" until SIGINT,
// SIGTERM or SIGHUP arrives or the instrument hangs up; the link is removed on the way out.
// Returns the process exit code: 0 after a normal end, 1 when the line could not be set up.
int RunOnPseudoTerminal(const CommandLine& line, std::ostream& out, std::ostream& err);

}  // namespace vevedo::sim
