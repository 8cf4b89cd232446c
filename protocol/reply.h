#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vevedo::protocol {

// The shortest frame that can be a reply: a four-letter name, one value character, two check
// bytes and the end mark. Shorter frames are cut out of the stream and never looked at.
inline constexpr std::size_t kMinReplyFrame = 8;

// A reply frame read as the instrument wrote it. The views point into the frame it was parsed
// from and live as long as that frame.
struct Reply {
  std::string_view name;   // bytes 0 to 3
  std::string_view value;  // from byte 4 up to the check bytes
  double number = 0;       // the value text's leading number (LeadingNumber); 0 if none
  std::uint16_t receivedCheck = 0;
  bool checkValid = false;  // the received check equals FrameCrc over name and value
};

// Reads a frame that ends in its one end mark. A frame shorter than kMinReplyFrame, or one that
// does not end in 0x0D, is no reply.
std::optional<Reply> ParseReply(std::span<const std::uint8_t> frame);

}  // namespace vevedo::protocol
