#include "cli/hub_metrics.h"

#include <utility>

#include "record/metrics_text.h"

namespace vevedo::cli {

std::string HubMetricsText(const HubCore& core) {
  std::string text;
  text +=
      "# HELP vevedo_hub_clients Programs connected to the hub: TCP clients and shared Comm "
      "Ports held open.\n";
  text += "# TYPE vevedo_hub_clients gauge\n";
  text += "vevedo_hub_clients ";
  text += std::to_string(core.ClientCount());
  text += "\n";
  text +=
      "# HELP vevedo_hub_dropped_frames_total Frames of a client that went nowhere, by "
      "reason.\n";
  text += "# TYPE vevedo_hub_dropped_frames_total counter\n";
  for (int id : core.Clients()) {
    const HubClientCounters& counters = core.Counters(id);
    const std::pair<const char*, long long> reasons[] = {{"queue", counters.droppedFrames},
                                                         {"garbage", counters.garbage},
                                                         {"read_only", counters.refusedChanges},
                                                         {"output", counters.droppedOutFrames}};
    for (const auto& [reason, count] : reasons) {
      text += "vevedo_hub_dropped_frames_total{client=\"";
      text += record::EscapeLabelValue(core.Name(id));
      text += "\",reason=\"";
      text += reason;
      text += "\"} ";
      text += std::to_string(count);
      text += "\n";
    }
  }
  text +=
      "# HELP vevedo_hub_line_frames_total Frames of a client that went on to the instrument.\n";
  text += "# TYPE vevedo_hub_line_frames_total counter\n";
  for (int id : core.Clients()) {
    text += "vevedo_hub_line_frames_total{client=\"";
    text += record::EscapeLabelValue(core.Name(id));
    text += "\"} ";
    text += std::to_string(core.Counters(id).framesToLine);
    text += "\n";
  }
  return text;
}

}  // namespace vevedo::cli
