#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vevedo::line {

// A serial line's framing, as the settings text "baud,parity,data bits,stop bits" describes it.
struct LineSettings {
  enum class Parity { kNone, kEven, kOdd };

  int baud = 9600;
  Parity parity = Parity::kNone;
  int dataBits = 8;
  int stopBits = 1;

  friend bool operator==(const LineSettings&, const LineSettings&) = default;
};

// Reads "9600,N,8,1" (blanks around the parts and the parity's case do not matter): parity N, E
// or O, 5 to 8 data bits, 1 or 2 stop bits. Anything else is no setting.
std::optional<LineSettings> ParseLineSettings(std::string_view text);

// The instrument's line, as the serial port seam's settings text gives it: 9600,N,8,1.
LineSettings InstrumentLineSettings();

}  // namespace vevedo::line
