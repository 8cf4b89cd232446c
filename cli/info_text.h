#pragma once

#include <string>

#include "protocol/instrument_state.h"

namespace vevedo::cli {

// The instrument's configuration as `info` prints it, from what it reported. The password it
// reported is never part of either form.

// Aligned "key: value" lines, one per field, ending in a line break; "-" for what the
// instrument did not report.
std::string InfoHuman(const protocol::InstrumentState& state);

// One JSON object on one line (with a line break): serial, firmware, kind, gas, gases, unit,
// output, full_scale, max_full_scale, setpoint_source, setpoint, valve, flow. Numbers are JSON
// numbers, names and texts strings, the gas table an array of strings, null where nothing was
// reported.
std::string InfoJson(const protocol::InstrumentState& state);

}  // namespace vevedo::cli
