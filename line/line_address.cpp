/*
 * Converts line addresses between their written form and LineAddress. Text writes a device path as
 * it stands, or a scheme, host and port. ParseLineAddress reads the same forms back and reports
 * the first problem through the optional error text.
 */
#include "line/line_address.h"

#include <charconv>

namespace vevedo::line {
namespace {

// Writes the message only when the caller asked for it, and always yields no address.
std::optional<LineAddress> Fail(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
  return std::nullopt;
}

}  // namespace

std::string LineAddress::Text() const {
  if (kind == Kind::kSerial) return device;
  std::string text(kind == Kind::kTcp ? kTcpScheme : kRfc2217Scheme);
  const bool bracket = host.find(':') != std::string::npos;
  if (bracket) text += '[';
  text += host;
  if (bracket) text += ']';
  text += ':';
  text += std::to_string(port);
  return text;
}

std::optional<LineAddress> ParseLineAddress(std::string_view text, std::string* error) {
  LineAddress address;
  if (text.starts_with(kTcpScheme)) {
    address.kind = LineAddress::Kind::kTcp;
    text.remove_prefix(kTcpScheme.size());
  } else if (text.starts_with(kRfc2217Scheme)) {
    address.kind = LineAddress::Kind::kRfc2217;
    text.remove_prefix(kRfc2217Scheme.size());
  } else if (text.find("://") != std::string_view::npos) {
    return Fail(error, "unknown kind of address: expected tcp://HOST:PORT or rfc2217://HOST:PORT");
  } else {
    // Any other text without "://" is taken whole as a device path, untrimmed.
    if (text.empty()) return Fail(error, "no device named");
    address.device = std::string(text);
    return address;
  }
  // The last colon splits off the port, so the colons of an IPv6 host stay in the host. "[::1]:23"
  // gives host ::1 and port 23, while "::1:23" without brackets is refused.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return Fail(error, "no port number: expected HOST:PORT");
  std::string_view host = text.substr(0, colon);
  const std::string_view portText = text.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    return Fail(error, "an IPv6 address goes in brackets: [ADDRESS]:PORT");
  }
  if (host.empty()) return Fail(error, "no host: expected HOST:PORT");
  if (host.find_first_of("/[] \t") != std::string_view::npos) {
    return Fail(error, "not a host name: " + std::string(host));
  }
  int port = 0;
  const char* end = portText.data() + portText.size();
  const auto [stop, fault] = std::from_chars(portText.data(), end, port);
  // from_chars accepts no '+' or blanks and stops at the first non-digit, so "23x" fails on its
  // unread tail. A value too big for int fails with a fault, and 0, a negative number or 70000
  // fail the range.
  if (portText.empty() || fault != std::errc{} || stop != end || port < 1 || port > 65535) {
    return Fail(error, "the port must be a number from 1 to 65535");
  }
  address.host = std::string(host);
  address.port = port;
  return address;
}

}  // namespace vevedo::line
