#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace vevedo::params {

// One of the five drop-down boxes of the change frame. An entry's position in its list, counted
// from 1, is the code by which the instrument knows the choice, so the lists double as the
// program's name tables and their order must never change.
struct ChoiceList {
  std::string_view box;
  std::string_view mnemonic;
  std::span<const std::string_view> entries;
};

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

inline constexpr int kPurgeCode = 3;

inline constexpr ChoiceList kGasList{"CBoxGasNames", "Gasi", kGasEntries};
inline constexpr ChoiceList kUnitList{"CBoxUnitNames", "Unti", kUnitEntries};
inline constexpr ChoiceList kOutputList{"CBoxOutputNames", "Outi", kOutputEntries};
inline constexpr ChoiceList kSetpointSourceList{"CBoxSetpointNames", "Sini",
                                                kSetpointSourceEntries};
inline constexpr ChoiceList kValveList{"CBoxValveNames", "Vlvi", kValveEntries};

// The command for a chosen code: the mnemonic and the code in plain decimal ("Gasi3", "Unti30").
std::string ChoiceCommand(std::string_view mnemonic, int code);

}  // namespace vevedo::params
