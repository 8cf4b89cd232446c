#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "protocol/instrument_state.h"

namespace vevedo::record {

// One instrument as the metrics endpoint sees it.
struct InstrumentMetrics {
  // Labels every series with `port` when set (several instruments): the Comm Port number, or the
  // device when one was named directly.
  std::optional<std::string> port;
  protocol::InstrumentState state;
  long long rejectedFrames = 0;  // replies dropped for a bad check value
  bool linkUp = false;           // a reading arrived recently
  // The positive part of the flow's integral since the process started, per quantity ("sl", "g").
  std::map<std::string, double> delivered = {};
};

// The instruments in Prometheus's text exposition format (version 0.0.4): vevedo_mass_flow,
// vevedo_setpoint and vevedo_full_scale labelled with serial, gas and unit; vevedo_valve_mode,
// 1 for the mode in force and 0 for the others, labelled with serial and mode, and
// vevedo_setpoint_source the same way with serial and source; vevedo_readings_total,
// vevedo_rejected_frames_total and vevedo_link_up labelled with serial; vevedo_delivered_total
// labelled with serial and the unit's quantity ("sl", "g"). A value the instrument has not reported
// is left out, never invented; a meter has no set point and no valve (nor a set point source).
// Label values are escaped, whatever bytes the instrument sent.
std::string MetricsText(std::span<const InstrumentMetrics> instruments);

// A label value as the format wants it: backslash, double quote and line feed escaped.
std::string EscapeLabelValue(std::string_view text);

// One sample line, `name{key="value",...} value` (no braces without labels), values escaped; and
// the "# HELP" and "# TYPE" lines that open a family of them.
using MetricLabels = std::vector<std::pair<std::string_view, std::string>>;
std::string MetricSample(std::string_view name, const MetricLabels& labels, double value);
std::string MetricFamilyHeader(std::string_view name, std::string_view type, std::string_view help);

}  // namespace vevedo::record
