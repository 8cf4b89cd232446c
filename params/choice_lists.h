#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "form/control_names.h"
#include "protocol/choice_names.h"

namespace vevedo::params {

// One of the five drop-down boxes of the change frame. An entry's position in its list, counted
// from 1, is the code by which the instrument knows the choice, so the lists double as the
// program's name tables and their order must never change.
struct ChoiceList {
  std::string_view box;
  std::string_view mnemonic;
  std::span<const std::string_view> entries;
};

using protocol::ChoiceCommand;
using protocol::kGasEntries;
using protocol::kOutputEntries;
using protocol::kSetpointSourceEntries;
using protocol::kUnitEntries;
using protocol::kValveEntries;

// The box that shows a list the instrument knows.
constexpr ChoiceList InBox(std::string_view box, protocol::ChoiceSet set) {
  return {box, set.mnemonic, set.entries};
}

inline constexpr ChoiceList kGasList = InBox(form::names::CBoxGasNames, protocol::kGasChoices);
inline constexpr ChoiceList kUnitList = InBox(form::names::CBoxUnitNames, protocol::kUnitChoices);
inline constexpr ChoiceList kOutputList =
    InBox(form::names::CBoxOutputNames, protocol::kOutputChoices);
inline constexpr ChoiceList kSetpointSourceList =
    InBox(form::names::CBoxSetpointNames, protocol::kSetpointSourceChoices);
inline constexpr ChoiceList kValveList =
    InBox(form::names::CBoxValveNames, protocol::kValveChoices);

}  // namespace vevedo::params
