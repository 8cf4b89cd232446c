/*
 * Hand-built JSON pieces. JsonString walks the text byte by byte: it escapes quotes, backslashes
 * and controls, copies each valid UTF-8 sequence whole as Utf8Length measures it, and replaces any
 * other byte with U+FFFD. Numbers go through ShortNumber, which folds -0 to 0.
 */
#include "cli/json_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "protocol/format_reading.h"

namespace vevedo::cli {
namespace {

// The length of the valid UTF-8 sequence starting at `at`, or 0 if there is none.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  std::size_t length = 0;
  std::uint32_t min = 0;
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    min = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  // 0x7F >> length keeps the lead's 5, 4 or 3 payload bits. For "\xC3\xA9" the code is (0x03 << 6)
  // | 0x29 = 0xE9, which is at least 0x80, so 2 is returned.
  std::uint32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // Rejects overlong forms ("\xC0\x80" decodes to 0, under min 0x80), values past U+10FFFF and
  // surrogates.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
      ++at;
    } else if (u < 0x20 || u == 0x7F) {
      std::array<char, 8> escaped{};
      std::snprintf(escaped.data(), escaped.size(), "\\u%04x", u);
      out += escaped.data();
      ++at;
    } else if (const std::size_t length = Utf8Length(text, at); length > 0) {
      out.append(text.substr(at, length));
      at += length;
    } else {
      // One replacement per bad byte, so a stray continuation byte after it gets its own U+FFFD.
      out += "\xEF\xBF\xBD";
      ++at;
    }
  }
  out += '"';
  return out;
}

std::string ShortNumber(double value) {
  return protocol::ShortestNumber(value == 0 ? 0.0 : value);  // no "-0"
}

std::string JsonNumber(double value) {
  return std::isfinite(value) ? ShortNumber(value) : std::string("null");
}

std::string JsonNumber(const std::optional<double>& value) {
  return value ? JsonNumber(*value) : std::string("null");
}

std::string JsonOptionalString(const std::optional<std::string>& text) {
  return text ? JsonString(*text) : std::string("null");
}

}  // namespace vevedo::cli
