#pragma once

#include <QSerialPort>
#include <string>

namespace vevedo::cli {

// A port as the operator names it: a Comm Port number (1 to 16) or a device path given directly.
struct PortAddress {
  int number = 0;      // 0 when a device was named directly
  std::string device;  // used when number is 0

  // The device to open: the path given, or the one the port number stands for.
  std::string Device() const;
  // "Comm Port 3 (/dev/ttyUSB0)", or the device path alone.
  std::string Describe() const;
};

enum class OpenFailure { kNone, kMissing, kBusy, kPermission, kOther };

struct OpenOutcome {
  OpenFailure failure = OpenFailure::kNone;
  std::string detail;  // the system's words for kOther
  bool Ok() const { return failure == OpenFailure::kNone; }
};

// Opens the port exclusively at the instrument's line settings. QSerialPort reports a port held
// by another program (its lock file) and a device the user may not open alike, as a permission
// error, so the device itself is tried to tell the two apart.
OpenOutcome OpenPort(QSerialPort& port, const PortAddress& address);

// Whether the port could be opened right now; it is closed again at once.
OpenOutcome ProbePort(const PortAddress& address);

// One line for the operator: the port, its device and why it cannot be opened.
std::string OpenFailureText(const PortAddress& address, const OpenOutcome& outcome);

// A short word for the reason, for machine output: "missing", "busy", "permission", "error".
std::string OpenFailureWord(OpenFailure failure);

}  // namespace vevedo::cli
