#pragma once

#include <string>

#include "cli/hub_core.h"

namespace vevedo::cli {

// The hub's own series in Prometheus's text format, after the instrument's: vevedo_hub_clients,
// and vevedo_hub_dropped_frames_total for each connected client (labelled with it) and reason:
// "queue" (sent faster than the line takes), "garbage" (no valid check value), "read_only" (a
// change refused) and "output" (frames for a Comm Port nobody read, lost to make room); and
// vevedo_hub_line_frames_total, each connected client's frames that went on to the instrument.
std::string HubMetricsText(const HubCore& core);

}  // namespace vevedo::cli
