#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vevedo::cli {

// Pieces of JSON text, written by hand so that keys keep the order they are documented in.

// A JSON string literal: quotes, backslashes and control characters escaped; bytes that are not
// valid UTF-8 (the instrument may send anything) become U+FFFD.
std::string JsonString(std::string_view text);
// A number in the shortest form that reads back as the same double; "null" if not finite.
std::string JsonNumber(double value);
std::string JsonNumber(const std::optional<double>& value);
std::string JsonOptionalString(const std::optional<std::string>& text);

// A number as the operator reads it: the shortest text that reads back as the same value, "."
// as the decimal mark whatever the locale.
std::string ShortNumber(double value);

}  // namespace vevedo::cli
