#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_text.h"
#include "cli/port_opening.h"
#include "platform/port_names.h"

namespace vevedo::cli {

int RunPorts(const Options& options, std::ostream& out, std::ostream& /*err*/) {
  std::string json = "[";
  for (int number = platform::kFirstPortNumber; number <= platform::kLastPortNumber; ++number) {
    const PortAddress address{number, {}};
    const OpenOutcome outcome = ProbePort(address);
    const std::string caption = platform::CommPortCaption(number);
    const std::string state = OpenFailureWord(outcome.failure);
    if (options.json) {
      if (number > platform::kFirstPortNumber) json += ",";
      json += "{\"port\":" + std::to_string(number) + ",\"name\":" + JsonString(caption) +
              ",\"device\":" + JsonString(address.Device()) +
              ",\"available\":" + (outcome.Ok() ? "true" : "false") +
              ",\"state\":" + JsonString(state) + "}";
    } else {
      std::string padded = caption;
      padded.resize(13, ' ');
      std::string device = address.Device();
      if (device.size() < 40) device.resize(40, ' ');
      out << padded << "  " << device << "  " << state << '\n';
    }
  }
  if (options.json) out << json << "]\n";
  return kExitSuccess;
}

}  // namespace vevedo::cli
