/*
 * Formats numbers for display and files. Rounding works on the shortest decimal text of the value,
 * not on its binary form. FormatReading picks the digit counts from the value's size and hands the
 * work to FormatFixed. ShortestNumber gives round-trip text for machine use.
 */
#include "protocol/format_reading.h"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace vevedo::protocol {

std::string FormatFixed(double x, int integerDigits, int decimals, char decimalMark) {
  if (!std::isfinite(x)) throw std::domain_error("not a finite number");
  // 400 characters hold the fixed form of any finite double, whose largest has 309 integer digits.
  std::array<char, 400> buffer{};
  // The magnitude is formatted and the sign is added at the end, so halves round away from zero on
  // both sides.
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(x),
                                    std::chars_format::fixed);
  const std::string shortest(buffer.data(), result.ptr);
  const std::size_t point = shortest.find('.');
  std::string whole = shortest.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : shortest.substr(point + 1);

  const auto places = static_cast<std::size_t>(decimals);
  // The digit after the kept places decides, and a carry runs left through nines. For 9.9995 with
  // 3 decimals, "9995" becomes "000" with a carry, and the whole "9" becomes "10", giving
  // "10.000".
  bool carry = fraction.size() > places && fraction[places] >= '5';
  fraction.resize(places, '0');
  for (auto digit = fraction.rbegin(); carry && digit != fraction.rend(); ++digit) {
    carry = *digit == '9';
    *digit = carry ? '0' : static_cast<char>(*digit + 1);
  }
  for (auto digit = whole.rbegin(); carry && digit != whole.rend(); ++digit) {
    carry = *digit == '9';
    *digit = carry ? '0' : static_cast<char>(*digit + 1);
  }
  if (carry) whole.insert(whole.begin(), '1');
  while (whole.size() > 1 && whole.front() == '0') whole.erase(whole.begin());
  if (whole.size() < static_cast<std::size_t>(integerDigits)) {
    whole.insert(0, static_cast<std::size_t>(integerDigits) - whole.size(), '0');
  }

  // A negative value that rounds to zero shows no minus sign: -0.0004 with 3 decimals gives
  // "0.000".
  const bool zero = whole.find_first_not_of('0') == std::string::npos &&
                    fraction.find_first_not_of('0') == std::string::npos;
  std::string text = (x < 0 && !zero) ? "-" + whole : whole;
  if (decimals > 0) text += decimalMark + fraction;
  return text;
}

std::string ShortestNumber(double x) {
  // Gives an empty text for a non-finite value instead of throwing.
  if (!std::isfinite(x)) return {};
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x);
  return std::string(buffer.data(), result.ptr);
}

std::string FormatReading(double x, char decimalMark) {
  // Every negative value is below 10, so it always takes three decimals.
  if (x < 10) return FormatFixed(x, 1, 3, decimalMark);
  if (x < 100) return FormatFixed(x, 2, 2, decimalMark);
  if (x < 1000) return FormatFixed(x, 3, 1, decimalMark);
  return FormatFixed(x, 4, 0, decimalMark);
}

}  // namespace vevedo::protocol
