/*
 * Fallback record and serve commands that only report they are not built and return the usage exit
 * code.
 */
#include <iostream>

#include "cli/commands.h"
#include "cli/exit_codes.h"

namespace vevedo::cli {

int RunRecord(const Options&, std::ostream&, std::ostream& err) {
  err << "vevedo-cli: record is not built yet\n";
  return kExitUsage;
}
int RunServe(const Options&, std::ostream&, std::ostream& err) {
  err << "vevedo-cli: serve is not built yet\n";
  return kExitUsage;
}

}  // namespace vevedo::cli
