#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "protocol/command_set.h"
#include "protocol/instrument_state.h"
#include "protocol/reply.h"

namespace vevedo::cli {

// A configuration change asked for on the command line ("gas=Helium", "setpoint=12.5", "zero"),
// checked against what the instrument reported, and how its answer is judged. Shared by `set`
// and by `run`, which sends set points the same way.

enum class ChangeKey {
  kGas,
  kUnit,
  kOutput,
  kSource,
  kFullScale,
  kSetpoint,
  kValve,
  kZero,
  kNewPassword
};

struct Assignment {
  ChangeKey key;
  std::string keyName;  // as the operator knows it: "gas", "full-scale", "zero" ...
  std::string value;    // empty for zero
};

// Reads "KEY=VALUE" (or the word "zero"): the key must be one of the known keys; the value is
// checked later against the instrument. Returns the error text on failure.
std::variant<Assignment, std::string> ParseAssignment(std::string_view text);

struct Change {
  ChangeKey key;
  std::string keyName;
  std::string commandText;       // exactly as the window sends it: "Gasi3", "Fscl150", "Zero"
  std::string replyName;         // the reply that confirms it: same name as the command
  std::optional<int> position;   // list changes: the position asked for
  std::optional<double> number;  // full scale and set point: the value asked for
  std::string text;              // new password: the digits asked for
  bool needsYes = false;         // purge and zero change the flow; the operator must say so
};

// The change an assignment stands for on this instrument: names looked up in the protocol's
// lists (the gas in the instrument's own table, by name without regard to case or by position),
// numbers as plain decimals, the new password as four digits. Returns the error text for a value
// the instrument cannot take; nothing is sent then.
std::variant<Change, std::string> PlanChange(const Assignment& assignment,
                                             const protocol::InstrumentState& state);

// Puts changes in the order they go out: the range before the set point that must fit in it,
// the valve after the set point, zeroing after that, the password last so that everything
// before it is still sent under the password the operator gave.
void OrderChanges(std::vector<Change>& changes);

enum class Verdict { kPending, kConfirmed, kDiffers, kRefused };

// How a reply (check value good) bears on a change awaiting confirmation: "Uerr" refuses it, a
// reply of the change's own name confirms it when it reports the value asked for (numbers to the
// precision the reply is written in) and shows another value otherwise; any other reply leaves it
// pending.
Verdict Judge(const Change& change, const protocol::Reply& reply);

// What the instrument now holds for the change's key, as the operator reads it (a list name, a
// number; "changed" for the password, which is never printed, "done" for zeroing).
std::string HeldValue(const Change& change, const protocol::InstrumentState& state);
// What was asked for, the same way.
std::string AskedValue(const Change& change, const protocol::InstrumentState& state);

}  // namespace vevedo::cli
