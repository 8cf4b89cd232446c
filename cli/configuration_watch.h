#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "protocol/command_set.h"
#include "protocol/instrument_state.h"

namespace vevedo::cli {

// What a subcommand needs before it can go on: the configuration alone (a change, a recording,
// which takes its rows from the readings that follow), or a reading as well (info shows the flow).
enum class Awaiting { kConfiguration, kConfigurationAndReading };

// Tells when the answer to "?Sync" is complete: every reply of the configuration has arrived
// since the query, and a first "Flow" reading when that is awaited too. A meter has no set point
// and no valve, so those are not waited for once the instrument has said it is a meter.
class ConfigurationWatch {
 public:
  explicit ConfigurationWatch(Awaiting awaiting) : awaiting_(awaiting) {}

  // Forgets what has been seen (a fresh "?Sync" is going out).
  void Reset() {
    seen_.clear();
    gasTableWhole_ = false;
  }
  // A reply that arrived intact, with the count of damaged frames the link had dropped by then.
  void Saw(std::optional<protocol::Command> command, long long rejectedFrames = 0);
  bool Complete(const protocol::InstrumentState& state) const { return Missing(state).empty(); }
  // The reply names still awaited, in the order the instrument sends them.
  std::vector<std::string> Missing(const protocol::InstrumentState& state) const;
  bool SawAnything() const { return !seen_.empty(); }

 private:
  Awaiting awaiting_;
  std::set<protocol::Command> seen_;
  // The gas table comes as "Gasm", the names in order, then "Gasi". A name lost to damage leaves
  // the table short with nothing to show for it but a dropped frame, so the table counts as whole
  // only when no frame was dropped between its start and its end.
  std::optional<long long> rejectedAtGasTableStart_;
  bool gasTableWhole_ = false;
};

}  // namespace vevedo::cli
