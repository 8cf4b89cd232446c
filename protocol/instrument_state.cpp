/*
 * Folds parsed replies into the struct's last-known values: Apply looks up the reply's name, and
 * the matching case stores its leading number, its raw value text or a table entry, while the
 * helpers drop numbers that are not finite and positions outside 1 to 32767. A name that is not
 * the protocol's changes nothing. GasName then reads the gas position back against the table that
 * the Gasn replies built.
 */
#include "protocol/instrument_state.h"

#include <cmath>

#include "protocol/leading_number.h"

namespace vevedo::protocol {
namespace {

// A fraction is rejected rather than rounded. 3.0 gives 3, but 2.5 differs from its rounding and
// gives nothing, as do 0 and 40000.
std::optional<int> Position(double v) {
  const double rounded = std::nearbyint(v);
  if (!std::isfinite(v) || rounded != v || rounded < 1 || rounded > 32767) return std::nullopt;
  return static_cast<int>(rounded);
}

void SetPosition(std::optional<int>& field, double v) {
  if (const std::optional<int> position = Position(v)) field = position;
}

void SetNumber(std::optional<double>& field, double v) {
  if (std::isfinite(v)) field = v;
}

}  // namespace

std::optional<Command> InstrumentState::Apply(const Reply& reply) {
  const std::optional<Command> command = FindReply(reply.name);
  if (!command) return std::nullopt;
  const double v = reply.number;
  switch (*command) {
    case Command::Flow:
      if (!std::isfinite(v)) return std::nullopt;  // no reading can be recorded of it
      flow = v;
      ++readings;
      break;
    case Command::Fscl:
      SetNumber(fullScale, v);
      break;
    case Command::Fsmx:
    case Command::Ffs:
      SetNumber(maxFullScale, v);
      break;
    case Command::Sinv:
      SetNumber(setpoint, v);
      break;
    case Command::Vlvi:
      SetPosition(valve, v);
      break;
    case Command::Xwrd:
      password = std::string(reply.value);
      break;
    case Command::Vers:
      firmware = std::string(reply.value);
      break;
    case Command::Idsn:
      serial = std::string(reply.value);
      break;
    case Command::Gasi:
      // Unlike the other positions, 0 is kept here as a value, and GasName then finds no name for
      // it.
      if (std::isfinite(v) && std::nearbyint(v) == v && v >= 0 && v <= 32767) {
        gas = static_cast<int>(v);  // the instrument counts its gases from 1; 0 means none
      }
      break;
    case Command::Unti:
      SetPosition(unit, v);
      break;
    case Command::Outi:
      SetPosition(output, v);
      break;
    case Command::Sini:
      SetPosition(setpointSource, v);
      break;
    case Command::Gasm:
      gases.clear();
      gasTableStarted = true;
      break;
    case Command::Gasn:
      // Entries are taken only in order, numbered from 0 by their first character.
      if (LeadingNumber(reply.value.substr(0, 1)) == static_cast<double>(gases.size())) {
        // With two entries held, "2Argon" is stored as "Argon"; a repeated "1Air" is ignored.
        gases.emplace_back(reply.value.substr(1));
      }
      break;
    case Command::Type:
      isMeter = v != 0;
      break;
    case Command::Uerr:
      ++refusals;
      break;
    case Command::Sync:
    case Command::Zero:
      break;
  }
  return command;
}

std::optional<std::string> InstrumentState::GasName() const {
  if (!gas || *gas < 1 || static_cast<std::size_t>(*gas) > gases.size()) return std::nullopt;
  return gases[static_cast<std::size_t>(*gas) - 1];
}

}  // namespace vevedo::protocol
