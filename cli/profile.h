#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vevedo::cli {

// One row of a set point program: at `seconds` from the start the set point becomes `setpoint`,
// either at once (a step) or along a straight line from the previous row (a ramp).
// About 31 years: far beyond any run, and small enough that times and ramp steps stay exact.
inline constexpr double kMaxProfileSeconds = 1e9;

struct ProfileRow {
  double seconds = 0.0;
  double setpoint = 0.0;
  bool ramp = false;
  int line = 0;  // where the row stands in the file, from 1, for messages

  friend bool operator==(const ProfileRow&, const ProfileRow&) = default;
};

// What is wrong with a profile; line 0 speaks of the file as a whole.
struct ProfileError {
  int line = 0;
  std::string message;

  // "line N: message", or the message alone for the whole file.
  std::string Text() const;
  friend bool operator==(const ProfileError&, const ProfileError&) = default;
};

struct ProfileParse {
  std::vector<ProfileRow> rows;
  std::optional<ProfileError> error;  // set: `rows` is empty and nothing may be sent
};

// Reads a profile: lines "seconds,setpoint" or "seconds,setpoint,ramp"; "#" starts a comment and
// blank lines are skipped. The first row is at 0, times increase from row to row up to
// kMaxProfileSeconds, and a ramp needs a row before it. The first fault found is reported with its
// line.
ProfileParse ParseProfile(std::string_view text);

// The set points against the instrument's range: none below 0 or above `fullScale`.
std::optional<ProfileError> CheckSetpoints(const std::vector<ProfileRow>& rows, double fullScale);

}  // namespace vevedo::cli
