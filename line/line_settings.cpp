/*
 * Parses the comma-separated settings text into LineSettings, checking each field's range. It also
 * keeps the instrument's own settings, parsed once from the platform's text.
 */
#include "line/line_settings.h"

#include <charconv>
#include <vector>

#include "platform/serial_port.h"

namespace vevedo::line {
namespace {

// Only spaces and tabs are trimmed, from both ends.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Accepts a whole decimal int, which may be negative. Empty text, other characters, trailing
// characters or overflow give nothing, and the caller's range checks reject negatives.
std::optional<int> Number(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, fault] = std::from_chars(text.data(), end, value);
  if (text.empty() || fault != std::errc{} || stop != end) return std::nullopt;
  return value;
}

}  // namespace

std::optional<LineSettings> ParseLineSettings(std::string_view text) {
  std::vector<std::string_view> parts;
  // Splits on every comma: " 19200 , e ,7, 2" gives 19200, e, 7 and 2, while "9600,N,8" gives
  // three parts and is refused.
  for (std::size_t comma; (comma = text.find(',')) != std::string_view::npos;) {
    parts.push_back(Trimmed(text.substr(0, comma)));
    text.remove_prefix(comma + 1);
  }
  parts.push_back(Trimmed(text));
  // The parity part must be a single character after trimming, so "None" is refused.
  if (parts.size() != 4 || parts[1].size() != 1) return std::nullopt;
  LineSettings settings;
  const std::optional<int> baud = Number(parts[0]);
  const std::optional<int> dataBits = Number(parts[2]);
  const std::optional<int> stopBits = Number(parts[3]);
  if (!baud || *baud <= 0 || !dataBits || *dataBits < 5 || *dataBits > 8 || !stopBits ||
      (*stopBits != 1 && *stopBits != 2)) {
    return std::nullopt;
  }
  switch (parts[1].front()) {
    case 'N':
    case 'n':
      settings.parity = LineSettings::Parity::kNone;
      break;
    case 'E':
    case 'e':
      settings.parity = LineSettings::Parity::kEven;
      break;
    case 'O':
    case 'o':
      settings.parity = LineSettings::Parity::kOdd;
      break;
    default:
      return std::nullopt;
  }
  settings.baud = *baud;
  settings.dataBits = *dataBits;
  settings.stopBits = *stopBits;
  return settings;
}

LineSettings InstrumentLineSettings() {
  // Parsed on the first call and kept after that; the dereference relies on the platform text
  // being a valid setting.
  static const LineSettings settings = *ParseLineSettings(platform::kLineSettings);
  return settings;
}

}  // namespace vevedo::line
