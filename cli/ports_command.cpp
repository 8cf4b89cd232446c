#include <QEventLoop>
#include <memory>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_text.h"
#include "line/line.h"
#include "line/port_route.h"
#include "platform/port_names.h"

namespace vevedo::cli {
namespace {

// One Comm Port: where it leads and whether it opens (a network mapping: whether it answers).
struct Probe {
  int number = 0;
  line::PortRoute route;
  std::unique_ptr<line::Line> line;
  std::optional<line::OpenOutcome> outcome;
};

// Tries every port at once and closes each again as soon as it has answered, so sixteen device
// servers that do not answer cost one connect limit, not sixteen.
std::vector<Probe> ProbeAll() {
  std::vector<Probe> probes;
  for (int number = platform::kFirstPortNumber; number <= platform::kLastPortNumber; ++number) {
    Probe probe;
    probe.number = number;
    probe.route = line::PortResolver({number, {}}).Resolve();
    if (!probe.route.address) probe.outcome = probe.route.failure;
    probes.push_back(std::move(probe));
  }
  QEventLoop loop;
  int waiting = 0;
  for (Probe& probe : probes) {
    if (probe.outcome) continue;
    probe.line = line::Line::Make(*probe.route.address, line::InstrumentLineSettings());
    line::Line* line = probe.line.get();
    ++waiting;
    const auto settle = [&, line, outcome = &probe.outcome](line::OpenOutcome result) {
      *outcome = std::move(result);
      line->Close();
      if (--waiting == 0) loop.quit();
    };
    QObject::connect(line, &line::Line::opened, &loop, [settle] { settle({}); });
    QObject::connect(line, &line::Line::openFailed, &loop, settle);
    line->Open();
  }
  if (waiting > 0) loop.exec();
  return probes;
}

}  // namespace

int RunPorts(const Options& options, std::ostream& out, std::ostream& /*err*/) {
  std::string json = "[";
  for (const Probe& probe : ProbeAll()) {
    const std::string caption = platform::CommPortCaption(probe.number);
    const line::OpenOutcome& outcome = *probe.outcome;
    const std::string state = line::OpenFailureWord(outcome.failure);
    const bool network = probe.route.address && probe.route.address->IsNetwork();
    if (options.json) {
      if (probe.number > platform::kFirstPortNumber) json += ",";
      json += "{\"port\":" + std::to_string(probe.number) + ",\"name\":" + JsonString(caption) +
              ",\"device\":" + JsonString(probe.route.shown) +
              ",\"network\":" + (network ? "true" : "false") +
              ",\"available\":" + (outcome.Ok() ? "true" : "false") +
              ",\"state\":" + JsonString(state) + "}";
    } else {
      std::string padded = caption;
      padded.resize(13, ' ');
      std::string device = probe.route.shown;
      if (device.size() < 40) device.resize(40, ' ');
      out << padded << "  " << device << "  " << state;
      // A network mapping that does not answer, or a mapping that holds no address, says why.
      if ((network || !probe.route.address) && !outcome.Ok() && !outcome.detail.empty()) {
        out << " (" << outcome.detail << ')';
      }
      out << '\n';
    }
  }
  if (options.json) out << json << "]\n";
  return kExitSuccess;
}

}  // namespace vevedo::cli
