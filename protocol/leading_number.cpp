/*
 * Scans the leading number by hand to find where it ends and what exponent it has, then hands
 * exactly that span, sign left off, to std::from_chars, which does not depend on the locale. The
 * sign is applied last, so an overflow or underflow keeps it. Example: "  -1.5e3xyz" skips the
 * blanks, takes the sign, reads "1.5e3" and returns -1500.
 */
#include "protocol/leading_number.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <string>

namespace vevedo::protocol {
namespace {

constexpr long long kExponentCap = 1'000'000'000;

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
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  const std::size_t mantissaStart = at;
  at = SkipDigits(text, at);
  const std::size_t integerEnd = at;
  std::size_t digits = at - mantissaStart;
  if (at < text.size() && text[at] == '.') {
    const std::size_t fraction = at + 1;
    at = SkipDigits(text, fraction);
    digits += at - fraction;
  }
  // A sign or a point without any digit, such as "-.", reads as 0, as does an empty text.
  if (digits == 0) return 0.0;
  const std::size_t mantissaEnd = at;
  long long exponentValue = 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t exponent = at + 1;
    bool negativeExponent = false;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
      negativeExponent = text[exponent] == '-';
      ++exponent;
    }
    const std::size_t exponentEnd = SkipDigits(text, exponent);
    // An "e" with no digits after it is not part of the number: "2e" reads as 2.
    if (exponentEnd > exponent) {
      at = exponentEnd;
      // Saturated: far beyond any double either way, and the sum below cannot overflow.
      for (std::size_t i = exponent; i < exponentEnd && exponentValue < kExponentCap; ++i) {
        exponentValue = exponentValue * 10 + (text[i] - '0');
      }
      if (negativeExponent) exponentValue = -exponentValue;
    }
  }

  // The copy gives from_chars a buffer that holds only the number, up to and including the
  // exponent.
  std::string number(text.substr(mantissaStart, at - mantissaStart));
  double value = 0.0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value,
                                            std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    // Too large or too small for a double: the decimal place of the first significant digit,
    // moved by the exponent, tells which. The mantissa may have any number of digits.
    const std::string_view mantissa = text.substr(mantissaStart, mantissaEnd - mantissaStart);
    const std::size_t integerDigits = integerEnd - mantissaStart;
    const std::size_t firstSignificant = mantissa.find_first_not_of("0.");
    if (firstSignificant != std::string_view::npos) {
      // Example: "1e400" has its first significant digit at place 0, and 0 + 400 gives an
      // infinity; "0.001e-400" has it at index 4 past one integer digit, which is place -3, and -3
      // - 400 gives 0.
      const long long place = firstSignificant < integerDigits
                                  ? static_cast<long long>(integerDigits - firstSignificant) - 1
                                  : -static_cast<long long>(firstSignificant - integerDigits);
      value = place + exponentValue >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
  }
  (void)end;
  return negative ? -value : value;
}

}  // namespace vevedo::protocol
