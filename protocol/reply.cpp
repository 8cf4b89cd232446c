/*
 * Splits a terminated frame into name, value text and the two check bytes before the end mark,
 * reads the value's leading number, and recomputes the check over name and value to set
 * checkValid; a frame with a bad check still yields a Reply.
 */
#include "protocol/reply.h"

#include "protocol/frame_crc.h"
#include "protocol/leading_number.h"

namespace vevedo::protocol {

std::optional<Reply> ParseReply(std::span<const std::uint8_t> frame) {
  if (frame.size() < kMinReplyFrame || frame.back() != kEndOfFrame) return std::nullopt;
  const std::size_t textLength = frame.size() - 3;
  const std::string_view text(reinterpret_cast<const char*>(frame.data()), textLength);
  Reply reply;
  reply.name = text.substr(0, 4);
  reply.value = text.substr(4);
  reply.number = LeadingNumber(reply.value);
  reply.receivedCheck = static_cast<std::uint16_t>(frame[textLength] << 8 | frame[textLength + 1]);
  reply.checkValid = FrameCrc(frame.first(textLength)) == reply.receivedCheck;
  return reply;
}

}  // namespace vevedo::protocol
