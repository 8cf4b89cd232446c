#pragma once

#include <string_view>

namespace vevedo::protocol {

// The number at the start of a text, read the same on every machine: blanks skipped, an optional
// sign, digits with at most one "." as the decimal point (a comma is no decimal point), an
// optional exponent; reading stops at the first other character, and a text that does not start
// with a number gives 0. A value too large for a double gives an infinity.
double LeadingNumber(std::string_view text);

}  // namespace vevedo::protocol
