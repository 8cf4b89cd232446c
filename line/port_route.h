#pragma once

#include <optional>
#include <set>
#include <string>

#include "line/line_address.h"
#include "line/open_outcome.h"

namespace vevedo::line {

// What the ports folder holds for one Comm Port: nothing, a link "comN" to a device (a
// simulator's pseudo-terminal, a USB adapter), or a plain file "comN" whose first line is an
// address ("tcp://lab-7:4001", "rfc2217://lab-7:4002").
struct PortsFolderEntry {
  enum class Kind { kNothing, kLink, kFile, kOther };
  Kind kind = Kind::kNothing;
  std::string path;       // the folder's "comN"
  std::string firstLine;  // kFile: its first line, blanks around it removed
};

PortsFolderEntry ReadPortsFolderEntry(const std::string& folder, int portNumber);

// Where Comm Port N leads now.
struct PortRoute {
  std::optional<LineAddress> address;  // what to open; none when there is nothing to open
  OpenOutcome failure;                 // why there is nothing to open
  bool mapped = false;                 // the ports folder decided it (or would, when it is back)
  std::string shown;                   // the device, address or mapping, for messages
};

// The system's own serial port N: "/dev/ttyS{N-1}", "COMn" on Windows.
std::string SystemSerialDevice(int portNumber);

// The rule: a link stands for its device, an address file for its address, and without either
// the port is the system's serial port N; except that a port once reached through the folder
// waits for its mapping to come back (a simulator restarting, a device server's file edited)
// rather than quietly become another, real port.
PortRoute RoutePort(int portNumber, const PortsFolderEntry& entry, bool wasMapped);

// A line as the operator names it: a Comm Port number, or a device path or network address.
struct PortAddress {
  int number = 0;      // 1 to 16; 0 when `device` names the line directly
  std::string device;  // when number is 0: a path, "tcp://HOST:PORT" or "rfc2217://HOST:PORT"
};

// Routes one named line again at every open, remembering which Comm Ports were mapped.
class PortResolver {
 public:
  explicit PortResolver(PortAddress name = {}) : name_(std::move(name)) {}

  const PortAddress& Name() const { return name_; }
  void SetName(PortAddress name) { name_ = std::move(name); }

  // Where the line leads now; remembers a mapped Comm Port as such.
  PortRoute Resolve();
  // The same, without remembering anything.
  PortRoute Peek() const;
  // "Comm Port 3 (/dev/ttyUSB0)", "Comm Port 4 (tcp://lab-7:4001)", or the address alone.
  std::string Describe() const;

 private:
  PortAddress name_;
  std::set<int> mapped_;
};

}  // namespace vevedo::line
