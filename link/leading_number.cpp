/*
 * Reads the number at the start of a text: blanks and tabs skipped, an optional sign, digits with
 * at most one point, an optional exponent, and anything after that ignored. A text with no digits
 * gives 0.
 */
#include "link/leading_number.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <string>

namespace vevedo::link {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipDigits(std::string_view text, std::size_t at) {
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at;
}

}  // namespace

double LeadingNumber(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  bool negative = false;
  // The sign is handled here and applied at the end because from_chars takes no '+'; "+-3" has no
  // digits after its sign and gives 0.
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  const std::size_t mantissaStart = at;
  at = SkipDigits(text, at);
  std::size_t digits = at - mantissaStart;
  if (at < text.size() && text[at] == '.') {
    const std::size_t fraction = at + 1;
    at = SkipDigits(text, fraction);
    digits += at - fraction;
  }
  // Digits on either side of the point count, so ".5" and "5." are read but a lone "." gives 0.
  if (digits == 0) return 0.0;
  const std::size_t mantissaEnd = at;
  bool negativeExponent = false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
      negativeExponent = text[exponent] == '-';
      ++exponent;
    }
    const std::size_t exponentEnd = SkipDigits(text, exponent);
    // An 'e' with no digits after it stays outside the number: "1e" and "1e+" both read as 1.
    if (exponentEnd > exponent) at = exponentEnd;
  }

  std::string number(text.substr(mantissaStart, at - mantissaStart));
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    double mantissa = 0.0;
    std::from_chars(text.data() + mantissaStart, text.data() + mantissaEnd, mantissa,
                    std::chars_format::fixed);
    // A value too large or too small for a double gives infinity, or 0 when the exponent is
    // negative: "1e999" gives infinity, "1e-999" gives 0.
    value = (mantissa == 0.0 || negativeExponent) ? 0.0 : std::numeric_limits<double>::infinity();
  }
  (void)end;
  return negative ? -value : value;
}

}  // namespace vevedo::link
