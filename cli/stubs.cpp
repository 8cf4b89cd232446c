#include <iostream>

#include "cli/commands.h"
#include "cli/exit_codes.h"

namespace vevedo::cli {

int RunServe(const Options&, std::ostream&, std::ostream& err) {
  err << "vevedo-cli: serve is not built yet\n";
  return kExitUsage;
}

}  // namespace vevedo::cli
