/*
 * Builds the hub's metrics text from the core's counters: a client gauge, then, for each client,
 * one dropped-frames sample per reason and one sample of frames sent to the line.
 */
#include "cli/hub_metrics.h"

#include <utility>

#include "record/metrics_text.h"

namespace vevedo::cli {

std::string HubMetricsText(const HubCore& core) {
  using record::MetricFamilyHeader;
  using record::MetricSample;
  std::string text = MetricFamilyHeader(
      "vevedo_hub_clients", "gauge",
      "Programs connected to the hub: TCP clients and shared Comm Ports held open.");
  text += MetricSample("vevedo_hub_clients", {}, static_cast<double>(core.ClientCount()));
  text += MetricFamilyHeader("vevedo_hub_dropped_frames_total", "counter",
                             "Frames of a client that went nowhere, by reason.");
  // Every connected client gets all four reasons, zero counts included, so each of its series
  // exists from the moment it connects.
  for (int id : core.Clients()) {
    const HubClientCounters& counters = core.Counters(id);
    const std::pair<const char*, long long> reasons[] = {{"queue", counters.droppedFrames},
                                                         {"garbage", counters.garbage},
                                                         {"read_only", counters.refusedChanges},
                                                         {"output", counters.droppedOutFrames}};
    for (const auto& [reason, count] : reasons) {
      // The client label is the core's name for the client, such as a TCP peer's address and port.
      text +=
          MetricSample("vevedo_hub_dropped_frames_total",
                       {{"client", core.Name(id)}, {"reason", reason}}, static_cast<double>(count));
    }
  }
  text += MetricFamilyHeader("vevedo_hub_line_frames_total", "counter",
                             "Frames of a client that went on to the instrument.");
  // Clients already removed from the core have no series here.
  for (int id : core.Clients()) {
    text += MetricSample("vevedo_hub_line_frames_total", {{"client", core.Name(id)}},
                         static_cast<double>(core.Counters(id).framesToLine));
  }
  return text;
}

}  // namespace vevedo::cli
