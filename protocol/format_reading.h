#pragma once

#include <string>

namespace vevedo::protocol {

// The one display format of every number the instrument reports. The pattern is chosen on the
// value itself, before rounding: below 10 "0.000", below 100 "00.00", below 1000 "000.0", else
// "0000". Halves round away from zero, as the number reads (1000.5 gives 1001). The decimal mark
// is the locale's. A value that is not finite cannot be shown and throws std::domain_error.
std::string FormatReading(double x, char decimalMark = '.');

// Formats with a fixed number of decimals and a minimum number of integer digits, rounding
// halves away from zero on the shortest decimal text that reads back as x.
std::string FormatFixed(double x, int integerDigits, int decimals, char decimalMark);

// The shortest text with "." that reads back as exactly x, for files and machine output; empty
// for a value that is not finite.
std::string ShortestNumber(double x);

}  // namespace vevedo::protocol
