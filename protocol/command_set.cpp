/*
 * Checks at compile time that the command table lists each command once, and maps reply names back
 * to commands.
 */
#include "protocol/command_set.h"

namespace vevedo::protocol {

// Fails the build when a command appears twice, since Info would only ever return its first entry.
static_assert(
    [] {
      for (const CommandInfo& info : kCommandSet) {
        if (&Info(info.command) != &info) return false;
      }
      return true;
    }(),
    "every command appears once in the command set");

// Scans in table order; "?Sync" and "Zero" are skipped, so a reply with either name yields no
// command.
std::optional<Command> FindReply(std::string_view name) {
  for (const CommandInfo& info : kCommandSet) {
    if (info.command == Command::Sync || info.command == Command::Zero) continue;
    if (info.mnemonic == name) return info.command;
  }
  return std::nullopt;
}

std::string CommandText(Command command, std::string_view value) {
  std::string text(Mnemonic(command));
  text += value;
  return text;
}

}  // namespace vevedo::protocol
