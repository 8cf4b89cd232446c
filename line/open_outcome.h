#pragma once

#include <string>

namespace vevedo::line {

// Why a line could not be opened, or why an open line was lost.
enum class OpenFailure { kNone, kMissing, kBusy, kPermission, kRefused, kLost, kOther };

struct OpenOutcome {
  OpenFailure failure = OpenFailure::kNone;
  std::string detail;  // the system's (or the far end's) own words, when there are any
  bool Ok() const { return failure == OpenFailure::kNone; }
};

// One line for the operator: "cannot open WHAT: " and why. `what` names the port and its device
// or address ("Comm Port 3 (/dev/ttyUSB0)", "tcp://lab-7:4001").
std::string OpenFailureText(const std::string& what, const OpenOutcome& outcome);

// A short word for the reason, for machine output: "available", "missing", "busy",
// "permission", "refused", "lost", "error".
std::string OpenFailureWord(OpenFailure failure);

}  // namespace vevedo::line
