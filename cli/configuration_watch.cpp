#include "cli/configuration_watch.h"

#include <array>

namespace vevedo::cli {

std::vector<std::string> ConfigurationWatch::Missing(const protocol::InstrumentState& state) const {
  using protocol::Command;
  // Gasi comes after the last Gasn, so a seen Gasi means the gas table is whole.
  static constexpr std::array kAlways{Command::Idsn, Command::Vers, Command::Type, Command::Gasm,
                                      Command::Gasi, Command::Unti, Command::Outi, Command::Fscl,
                                      Command::Fsmx, Command::Xwrd, Command::Flow};
  static constexpr std::array kController{Command::Sini, Command::Sinv, Command::Vlvi};
  std::vector<std::string> missing;
  for (Command command : kAlways) {
    if (!seen_.contains(command)) missing.emplace_back(protocol::Mnemonic(command));
  }
  if (state.isMeter != true || !seen_.contains(Command::Type)) {
    for (Command command : kController) {
      if (!seen_.contains(command)) missing.emplace_back(protocol::Mnemonic(command));
    }
  }
  return missing;
}

}  // namespace vevedo::cli
