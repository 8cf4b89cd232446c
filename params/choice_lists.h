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

using protocol::kGasEntries;
using protocol::kOutputEntries;
using protocol::kSetpointSourceEntries;
using protocol::kUnitEntries;
using protocol::kValveEntries;

inline constexpr int kPurgeCode = 3;

inline constexpr ChoiceList kGasList{form::names::CBoxGasNames, "Gasi", kGasEntries};
inline constexpr ChoiceList kUnitList{form::names::CBoxUnitNames, "Unti", kUnitEntries};
inline constexpr ChoiceList kOutputList{form::names::CBoxOutputNames, "Outi", kOutputEntries};
inline constexpr ChoiceList kSetpointSourceList{form::names::CBoxSetpointNames, "Sini",
                                                kSetpointSourceEntries};
inline constexpr ChoiceList kValveList{form::names::CBoxValveNames, "Vlvi", kValveEntries};

// The command for a chosen code: the mnemonic and the code in plain decimal ("Gasi3", "Unti30").
std::string ChoiceCommand(std::string_view mnemonic, int code);

}  // namespace vevedo::params
