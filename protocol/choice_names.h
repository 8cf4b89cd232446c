#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vevedo::protocol {

// The names behind the list positions that the instrument sends and takes (counted from 1). The
// order is the protocol's and must never change.

// The default gas table; the instrument replaces it with its own ("Gasm"/"Gasn" replies).
inline constexpr std::array<std::string_view, 10> kGasEntries{
    "Air",      "Argon",   "Carbon Dioxide", "Carbon Monoxide", "Helium",
    "Hydrogen", "Methane", "Nitrogen",       "Nitrous Oxide",   "Oxygen"};

// Ten quantities, each per second, per minute, per hour: code = 3 x (quantity - 1) + time base.
inline constexpr std::array<std::string_view, 30> kUnitEntries{
    "scc/s", "scc/m", "scc/h", "Ncc/s", "Ncc/m", "Ncc/h", "SCF/s", "SCF/m", "SCF/h", "NM3/s",
    "NM3/m", "NM3/h", "SM3/s", "SM3/m", "SM3/h", "sl/s",  "sl/m",  "sl/h",  "NL/s",  "NL/m",
    "NL/h",  "g/s",   "g/m",   "g/h",   "kg/s",  "kg/m",  "kg/h",  "lb/s",  "lb/m",  "lb/h"};

inline constexpr std::array<std::string_view, 3> kOutputEntries{"0-5VDC/4-20mA", "0-10VDC/4-20mA",
                                                                "1-5VDC/4-20mA"};

// Code 1 is the digital source: only then does the instrument's set point reach SetPBox.
inline constexpr std::array<std::string_view, 5> kSetpointSourceEntries{
    "Duvoro Module/RS-232", "0-5VDC", "0-10VDC", "1-5VDC", "4-20mA"};

inline constexpr std::array<std::string_view, 3> kValveEntries{"Automatic", "Closed", "Purge"};

// The codes the programs act on by themselves.
inline constexpr int kDigitalSetpointSourceCode = 1;  // "Duvoro Module/RS-232"
inline constexpr int kAutomaticValveCode = 1;
inline constexpr int kPurgeValveCode = 3;

// A list as the instrument takes it: the command that picks an entry, and the entries by code.
struct ChoiceSet {
  std::string_view mnemonic;
  std::span<const std::string_view> entries;
};

inline constexpr ChoiceSet kGasChoices{"Gasi", kGasEntries};
inline constexpr ChoiceSet kUnitChoices{"Unti", kUnitEntries};
inline constexpr ChoiceSet kOutputChoices{"Outi", kOutputEntries};
inline constexpr ChoiceSet kSetpointSourceChoices{"Sini", kSetpointSourceEntries};
inline constexpr ChoiceSet kValveChoices{"Vlvi", kValveEntries};

// The command for a chosen code: the mnemonic and the code in plain decimal ("Gasi3", "Unti30").
inline std::string ChoiceCommand(std::string_view mnemonic, int code) {
  std::string text(mnemonic);
  text += std::to_string(code);
  return text;
}

// The name at a 1-based position, if the position lies in the list.
constexpr std::optional<std::string_view> NameAt(std::span<const std::string_view> names,
                                                 std::optional<int> position) {
  if (!position || *position < 1 || static_cast<std::size_t>(*position) > names.size()) {
    return std::nullopt;
  }
  return names[static_cast<std::size_t>(*position) - 1];
}

}  // namespace vevedo::protocol
