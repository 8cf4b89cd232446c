#include "protocol/frame_decoder.h"

#include <algorithm>

namespace vevedo::protocol {

void FrameDecoder::Feed(std::span<const std::uint8_t> bytes) {
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  const auto lastEnd = std::find(buffer_.rbegin(), buffer_.rend(), kEndOfFrame);
  const auto unterminated = static_cast<std::size_t>(lastEnd - buffer_.rbegin());
  if (unterminated > kMaxUnterminatedBytes) {
    buffer_.erase(buffer_.end() - static_cast<std::ptrdiff_t>(unterminated), buffer_.end());
  }
}

bool FrameDecoder::Next(Frame& frame) {
  const auto end = std::find(buffer_.begin(), buffer_.end(), kEndOfFrame);
  if (end == buffer_.end()) return false;
  frame.assign(buffer_.begin(), end + 1);
  buffer_.erase(buffer_.begin(), end + 1);
  return true;
}

}  // namespace vevedo::protocol
