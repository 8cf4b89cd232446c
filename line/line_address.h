#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vevedo::line {

// Where a line leads: a serial device, or a TCP port that carries the instrument's bytes, either
// raw or as Telnet with the COM-PORT-OPTION (a device server that also takes the line settings).
struct LineAddress {
  enum class Kind { kSerial, kTcp, kRfc2217 };

  Kind kind = Kind::kSerial;
  std::string device;  // kSerial: the device path
  std::string host;    // kTcp, kRfc2217: a name or an IP address (IPv6 without brackets)
  int port = 0;        // kTcp, kRfc2217: 1 to 65535

  bool IsNetwork() const { return kind != Kind::kSerial; }
  // The address as it is written: the device path, "tcp://HOST:PORT" or "rfc2217://HOST:PORT".
  std::string Text() const;

  friend bool operator==(const LineAddress&, const LineAddress&) = default;
};

// The prefixes of the two network forms.
inline constexpr std::string_view kTcpScheme = "tcp://";
inline constexpr std::string_view kRfc2217Scheme = "rfc2217://";

// Reads "tcp://HOST:PORT", "rfc2217://HOST:PORT" (an IPv6 host in brackets) or a device path.
// Anything else with "://" in it, a missing host, or a port outside 1 to 65535 is no address:
// `error` then says what is wrong with it.
std::optional<LineAddress> ParseLineAddress(std::string_view text, std::string* error = nullptr);

}  // namespace vevedo::line
