#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vevedo::platform {

inline constexpr int kFirstPortNumber = 1;
inline constexpr int kLastPortNumber = 16;

// How the windows name a port: "Comm Port " and its number, in the port menu and the start-up
// dialog's list alike.
inline constexpr std::string_view kCommPortCaption = "Comm Port ";
// In a port list entry, where the text after "Comm Port" begins (the blank before the number):
// the start-up dialog reads the port number, and names a port it cannot open, from there.
inline constexpr std::size_t kPortListNumberStart = kCommPortCaption.size() - 1;

inline std::string CommPortCaption(int portNumber) {
  return std::string(kCommPortCaption) + std::to_string(portNumber);
}

// The per-user folder where a port number can be given another device:
// "$XDG_CONFIG_HOME/vevedo/ports" (by default "$HOME/.config/vevedo/ports"), without a trailing
// slash. A link "comN" there stands for port N, so a simulated instrument on a pseudo-terminal
// can be picked like a real serial port; a plain file "comN" holding an address stands for a
// device server on the network (line/port_route.h reads both). Empty on Windows, where ports are
// always "COMn".
std::string PortNamesFolder();

}  // namespace vevedo::platform
