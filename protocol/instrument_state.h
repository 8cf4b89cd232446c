#pragma once

#include <optional>
#include <string>
#include <vector>

#include "protocol/command_set.h"
#include "protocol/reply.h"

namespace vevedo::protocol {

// What an instrument has reported about itself, for front ends without the main window (the
// command-line program, the recorder): the last value of each reply, nothing invented. Numbers
// are the replies' numeric values; list positions count from 1 as on the line.
struct InstrumentState {
  std::optional<double> flow;
  std::optional<double> fullScale;
  std::optional<double> maxFullScale;
  std::optional<double> setpoint;
  std::optional<int> gas;  // position in `gases`
  std::optional<int> unit;
  std::optional<int> output;
  std::optional<int> setpointSource;
  std::optional<int> valve;
  std::optional<bool> isMeter;
  std::optional<std::string> serial;
  std::optional<std::string> firmware;
  std::optional<std::string> password;
  std::vector<std::string> gases;  // the instrument's own gas table, in order
  bool gasTableStarted = false;    // a "Gasm" has been seen
  long long readings = 0;          // "Flow" replies applied
  long long refusals = 0;          // "Uerr" replies seen

  // Applies one reply whose check value holds and returns the command it carried, if the name is
  // one of the protocol's. A position that is not a whole number from 1 to 32767 is ignored.
  std::optional<Command> Apply(const Reply& reply);

  // The gas's name from the instrument's table, if both are known.
  std::optional<std::string> GasName() const;
};

}  // namespace vevedo::protocol
