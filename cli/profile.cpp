/*
 * Turns set point profile text into rows and checks the rows against an instrument's range.
 * ParseProfile walks the text line by line, drops "#" comments and blank lines, splits each line
 * into fields with SplitFields and reads the numbers with ParseNumber. It stops at the first
 * fault, clears any rows it has kept and returns an error carrying the file line, so callers never
 * get rows and an error together. Plain and Quoted render values for those messages.
 * CheckSetpoints is a second pass, because the full scale is only known once the instrument has
 * been read.
 */
#include "cli/profile.h"

#include <array>
#include <charconv>
#include <cmath>

namespace vevedo::cli {

namespace {

std::string_view Trim(std::string_view text) {
  // "\r" counts as blank so a file with CRLF line ends parses the same as one with LF ends; the
  // result is a view into the same text.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The whole field must be consumed: "12.5" gives 12.5, while "12.5x" stops early and "1e400" fails
// with a range error, so both give nullopt.
std::optional<double> ParseNumber(std::string_view text) {
  // from_chars takes no leading "+", and a sign in front of a number is all it would add here.
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // "inf" and "nan" parse without error, so isfinite is what keeps them out of a profile.
  if (text.empty() || error != std::errc{} || stop != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// There is always at least one field: "" gives one empty field, and "0,5," gives three with an
// empty last one, so a trailing comma fails as a bad third field instead of being ignored.
std::vector<std::string_view> SplitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t comma = text.find(',');
    fields.push_back(Trim(text.substr(0, comma)));
    if (comma == std::string_view::npos) return fields;
    text.remove_prefix(comma + 1);
  }
}

// The shortest text that reads back as the number, as a person would have typed it.
std::string Plain(double value) {
  std::array<char, 32> buffer{};
  // Fixed notation below 1e15, so the limit prints as "1000000000" rather than in exponent form.
  const auto format =
      std::fabs(value) < 1e15 ? std::chars_format::fixed : std::chars_format::general;
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format);
  return std::string(buffer.data(), result.ptr);
}

}  // namespace

std::string ProfileError::Text() const {
  if (line == 0) return message;
  return "line " + std::to_string(line) + ": " + message;
}

namespace {

// Built by appending: GCC 12 at -O3 misreads "\"" + std::string(...) as an overlapping copy
// (-Wrestrict).
std::string Quoted(std::string_view text) {
  // The field is shown as it stands, without escaping: x becomes "x".
  std::string quoted(1, '"');
  quoted += text;
  quoted += '"';
  return quoted;
}

}  // namespace

ProfileParse ParseProfile(std::string_view text) {
  ProfileParse result;
  // Each fault returns through here, so the rows read so far are cleared before the error goes
  // out.
  const auto fail = [&result](int line, std::string message) {
    result.rows.clear();
    result.error = ProfileError{line, std::move(message)};
    return result;
  };
  int lineNumber = 0;
  while (!text.empty()) {
    // Every line counts, blank and comment lines too, so numbers in messages match the file as
    // seen in an editor.
    ++lineNumber;
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    // A last line without "\n" is still read, and a final "\n" adds no empty line because the loop
    // ends once the text is used up.
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);

    // The comment is cut before trimming, so "10, 5  # warm up" becomes "10, 5"; a "#" anywhere
    // ends the line.
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;

    const std::vector<std::string_view> fields = SplitFields(line);
    if (fields.size() < 2 || fields.size() > 3) {
      return fail(lineNumber, "expected seconds,setpoint or seconds,setpoint,ramp");
    }
    const std::optional<double> seconds = ParseNumber(fields[0]);
    if (!seconds) return fail(lineNumber, Quoted(fields[0]) + " is not a time");
    const std::optional<double> setpoint = ParseNumber(fields[1]);
    if (!setpoint) {
      return fail(lineNumber, Quoted(fields[1]) + " is not a set point");
    }
    const bool ramp = fields.size() == 3;
    if (ramp && fields[2] != "ramp") {
      return fail(lineNumber, Quoted(fields[2]) + " is not \"ramp\"");
    }

    if (result.rows.empty()) {
      // A ramp runs from the previous row, so the first row can be neither a ramp nor later than
      // 0.
      if (*seconds != 0.0) return fail(lineNumber, "the first row must be at 0 seconds");
      if (ramp) return fail(lineNumber, "a ramp needs a row before it");
    } else if (*seconds <= result.rows.back().seconds) {
      return fail(lineNumber, "time " + Plain(*seconds) + " does not come after " +
                                  Plain(result.rows.back().seconds));
    }
    if (*seconds > kMaxProfileSeconds) {
      return fail(lineNumber, "time " + Plain(*seconds) + " is beyond " +
                                  Plain(kMaxProfileSeconds) + " seconds");
    }
    result.rows.push_back({*seconds, *setpoint, ramp, lineNumber});
  }
  // Only blank and comment lines, or no text at all, is a whole-file fault.
  if (result.rows.empty()) return fail(0, "the profile has no rows");
  return result;
}

// Rows are checked in file order and the first one out of range is reported; a set point equal to
// fullScale passes, and a fullScale of 0 accepts only set points of 0.
std::optional<ProfileError> CheckSetpoints(const std::vector<ProfileRow>& rows, double fullScale) {
  for (const ProfileRow& row : rows) {
    if (row.setpoint < 0.0) {
      return ProfileError{row.line, "set point " + Plain(row.setpoint) + " is below 0"};
    }
    if (row.setpoint > fullScale) {
      return ProfileError{row.line, "set point " + Plain(row.setpoint) +
                                        " is above the instrument's full scale " +
                                        Plain(fullScale)};
    }
  }
  return std::nullopt;
}

}  // namespace vevedo::cli
