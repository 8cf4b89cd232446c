#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/frame_crc.h"

namespace vevedo::sim::testing {

// One piece of the instrument's output up to and including a 0x0D, read the way the program
// reads a reply frame.
struct Reply {
  std::vector<std::uint8_t> bytes;  // including the 0x0D
  bool checkOk = false;             // at least 8 bytes and the check value matches
  std::string name;
  std::string value;
};

// Cuts the output at each 0x0D; bytes after the last 0x0D are left out.
inline std::vector<Reply> SplitReplies(std::span<const std::uint8_t> output) {
  std::vector<Reply> replies;
  std::vector<std::uint8_t> current;
  for (std::uint8_t byte : output) {
    current.push_back(byte);
    if (byte != protocol::kEndOfFrame) continue;
    Reply reply;
    reply.bytes.swap(current);
    const std::size_t size = reply.bytes.size();
    if (size >= 8) {
      const std::span<const std::uint8_t> text(reply.bytes.data(), size - 3);
      const auto check =
          static_cast<std::uint16_t>(reply.bytes[size - 3] << 8 | reply.bytes[size - 2]);
      reply.checkOk = protocol::FrameCrc(text) == check;
      reply.name.assign(text.begin(), text.begin() + 4);
      reply.value.assign(text.begin() + 4, text.end());
    }
    replies.push_back(std::move(reply));
  }
  return replies;
}

inline std::vector<Reply> GoodReplies(std::span<const std::uint8_t> output, std::string_view name) {
  std::vector<Reply> found;
  for (Reply& reply : SplitReplies(output)) {
    if (reply.checkOk && reply.name == name) found.push_back(std::move(reply));
  }
  return found;
}

}  // namespace vevedo::sim::testing
