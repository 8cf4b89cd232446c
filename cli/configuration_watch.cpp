/*
 * Records which configuration replies have arrived since the last reset and reports those still
 * outstanding. The gas names count only when the table between "Gasm" and "Gasi" arrived without
 * the link dropping a frame.
 */
#include "cli/configuration_watch.h"

#include <array>

namespace vevedo::cli {

void ConfigurationWatch::Saw(std::optional<protocol::Command> command, long long rejectedFrames) {
  if (!command) return;
  seen_.insert(*command);
  // If 3 frames were dropped at "Gasm" and still 3 at "Gasi", the table is whole; 4 leaves "Gasn"
  // missing. A "Gasi" with no "Gasm" before it changes nothing.
  if (*command == protocol::Command::Gasm) rejectedAtGasTableStart_ = rejectedFrames;
  if (*command == protocol::Command::Gasi && rejectedAtGasTableStart_) {
    gasTableWhole_ = rejectedFrames == *rejectedAtGasTableStart_;
    rejectedAtGasTableStart_.reset();
  }
}

std::vector<std::string> ConfigurationWatch::Missing(const protocol::InstrumentState& state) const {
  using protocol::Command;
  static constexpr std::array kAlways{Command::Idsn, Command::Vers, Command::Type, Command::Gasm,
                                      Command::Gasn, Command::Gasi, Command::Unti, Command::Outi,
                                      Command::Fscl, Command::Fsmx, Command::Xwrd};
  static constexpr std::array kController{Command::Sini, Command::Sinv, Command::Vlvi};
  std::vector<std::string> missing;
  for (Command command : kAlways) {
    // The names are missing until a table ended with none of its frames lost.
    const bool arrived = command == Command::Gasn ? gasTableWhole_ : seen_.contains(command);
    if (!arrived) missing.emplace_back(protocol::Mnemonic(command));
  }
  // Set point and valve replies stay awaited unless "Type" has arrived and the state says meter.
  if (state.isMeter != true || !seen_.contains(Command::Type)) {
    for (Command command : kController) {
      if (!seen_.contains(command)) missing.emplace_back(protocol::Mnemonic(command));
    }
  }
  if (awaiting_ == Awaiting::kConfigurationAndReading && !seen_.contains(Command::Flow)) {
    missing.emplace_back(protocol::Mnemonic(Command::Flow));
  }
  return missing;
}

}  // namespace vevedo::cli
