/*
 * Runs `info`: opens the first port given, waits within the timeout for the configuration and a
 * reading, then prints the state in human or JSON form; any failure's exit code is returned
 * unchanged.
 */
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/info_text.h"
#include "cli/instrument_link.h"
#include "cli/session.h"

namespace vevedo::cli {

int RunInfo(const Options& options, std::ostream& out, std::ostream& err) {
  InstrumentLink link(options.ports.front());
  if (const int code = OpenLink(link, err); code != kExitSuccess) return code;
  if (const int code =
          ReadConfiguration(link, Awaiting::kConfigurationAndReading, options.timeout, err);
      code != kExitSuccess) {
    return code;
  }
  out << (options.json ? InfoJson(link.State()) : InfoHuman(link.State()));
  return kExitSuccess;
}

}  // namespace vevedo::cli
