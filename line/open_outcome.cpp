/*
 * Turns an open failure into a line of text for the operator and a one-word reason, with one case
 * per OpenFailure value.
 */
#include "line/open_outcome.h"

namespace vevedo::line {

std::string OpenFailureText(const std::string& what, const OpenOutcome& outcome) {
  const std::string start = "cannot open " + what + ": ";
  // The line's own words where it has them, else a plain default.
  const auto said = [&](const char* otherwise) {
    return start + (outcome.detail.empty() ? std::string(otherwise) : outcome.detail);
  };
  switch (outcome.failure) {
    case OpenFailure::kNone:
      // No failure gives an empty string, not a sentence.
      return {};
    case OpenFailure::kMissing:
      return said("no such device");
    case OpenFailure::kBusy:
      // Busy and permission give fixed advice and ignore the detail.
      return start +
             "the port is busy: another program (the Vevedo window or another vevedo-cli, say) "
             "holds it";
    case OpenFailure::kPermission:
      return start +
             "permission denied: add your user to the dialout group (sudo usermod -aG dialout "
             "$USER) and log in again";
    case OpenFailure::kRefused:
      return said("connection refused");
    case OpenFailure::kLost:
      return said("the line went away");
    case OpenFailure::kOther:
      break;
  }
  // kOther and any value outside the enum end here, taking the detail when there is one.
  return said("unknown error");
}

std::string OpenFailureWord(OpenFailure failure) {
  switch (failure) {
    case OpenFailure::kNone:
      return "available";
    case OpenFailure::kMissing:
      return "missing";
    case OpenFailure::kBusy:
      return "busy";
    case OpenFailure::kPermission:
      return "permission";
    case OpenFailure::kRefused:
      return "refused";
    case OpenFailure::kLost:
      return "lost";
    case OpenFailure::kOther:
      break;
  }
  // kOther and out-of-range values both read "error".
  return "error";
}

}  // namespace vevedo::line
