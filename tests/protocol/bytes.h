#pragma once

// Byte helpers for tests of anything that frames or reads the wire protocol.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vevedo::protocol_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

inline std::string Hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::uint8_t byte : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

}  // namespace vevedo::protocol_test
