#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vevedo::protocol {

// Every mnemonic of the wire protocol.
enum class Command {
  Flow,  // the mass flow reading, pushed by the instrument on its own
  Fscl,  // full scale
  Fsmx,  // maximum full scale
  Sinv,  // set point value
  Vlvi,  // valve mode, a list position
  Xwrd,  // the instrument's password
  Vers,  // firmware version text
  Idsn,  // serial number text
  Gasi,  // gas, a position in the instrument's gas table
  Unti,  // flow unit, a list position
  Outi,  // output signal, a list position
  Sini,  // set point source, a list position
  Gasm,  // start of the instrument's gas table
  Gasn,  // one gas table entry: a digit and a name
  Type,  // instrument kind: 0 controller, otherwise meter
  Uerr,  // the instrument refused a command
  Ffs,   // "?Ffs": maximum full scale, with a full scale readout refresh
  Sync,  // "?Sync": asks for the whole configuration
  Zero,  // zeroes the flow sensor
};

struct CommandInfo {
  Command command;
  std::string_view mnemonic;
  bool sent;          // the program sends it (with a value where `value` says so)
  bool takesValue;    // a sent command carries a value text after the mnemonic
  bool replyActedOn;  // a reply of this name changes the program's state
};

// The command set, replies first in the order names are matched; names compare exactly, letter
// case included.
inline constexpr std::array<CommandInfo, 19> kCommandSet{{
    {Command::Flow, "Flow", false, false, true}, {Command::Fscl, "Fscl", true, true, true},
    {Command::Fsmx, "Fsmx", false, false, true}, {Command::Sinv, "Sinv", true, true, true},
    {Command::Vlvi, "Vlvi", true, true, true},   {Command::Xwrd, "Xwrd", true, true, true},
    {Command::Vers, "Vers", false, false, true}, {Command::Idsn, "Idsn", false, false, true},
    {Command::Gasi, "Gasi", true, true, true},   {Command::Unti, "Unti", true, true, true},
    {Command::Outi, "Outi", true, true, true},   {Command::Sini, "Sini", true, true, true},
    {Command::Gasm, "Gasm", false, false, true}, {Command::Gasn, "Gasn", false, false, true},
    {Command::Type, "Type", false, false, true}, {Command::Uerr, "Uerr", false, false, false},
    {Command::Ffs, "?Ffs", false, false, true},  {Command::Sync, "?Sync", true, false, false},
    {Command::Zero, "Zero", true, false, false},
}};

// The value text the instrument's refusal carries ("Uerr" then this).
inline constexpr std::string_view kRefusalValue = "1";

// The entry of a command; every Command has one.
constexpr const CommandInfo& Info(Command command) {
  for (const CommandInfo& info : kCommandSet) {
    if (info.command == command) return info;
  }
  return kCommandSet.front();  // unreachable: the table lists every command
}

constexpr std::string_view Mnemonic(Command command) { return Info(command).mnemonic; }

// The command a reply's four-character name stands for, if any (only the names a reply can
// carry; "?Sync" and "Zero" are never replies the program acts on).
std::optional<Command> FindReply(std::string_view name);

// A command text: the mnemonic followed directly by its value text (empty for a bare command).
std::string CommandText(Command command, std::string_view value = {});

}  // namespace vevedo::protocol
