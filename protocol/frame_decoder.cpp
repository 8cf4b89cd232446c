#include "protocol/frame_decoder.h"

#include <algorithm>
#include <cstring>

namespace vevedo::protocol {

namespace {

// memchr rather than a loop: it is one library call whatever the length, which keeps small
// pieces cheap, and it stays cheap where every loop iteration is instrumented (the fuzzers).
const std::uint8_t* FindEnd(const std::uint8_t* from, std::size_t count) {
  return count == 0 ? nullptr
                    : static_cast<const std::uint8_t*>(std::memchr(from, kEndOfFrame, count));
}

}  // namespace

void FrameDecoder::Feed(std::span<const std::uint8_t> bytes) {
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  // The run after the last end mark is too long exactly when the last kMaxUnterminatedBytes + 1
  // bytes hold no end mark; only then is the run's start looked for.
  const std::size_t window = kMaxUnterminatedBytes + 1;
  if (buffer_.size() < window || FindEnd(buffer_.data() + buffer_.size() - window, window)) return;
  const auto lastEnd = std::find(buffer_.rbegin(), buffer_.rend(), kEndOfFrame);
  buffer_.erase(lastEnd.base(), buffer_.end());
}

bool FrameDecoder::Next(Frame& frame) {
  const std::uint8_t* end = FindEnd(buffer_.data(), buffer_.size());
  if (end == nullptr) return false;
  const auto length = static_cast<std::ptrdiff_t>(end - buffer_.data()) + 1;
  frame.assign(buffer_.begin(), buffer_.begin() + length);
  buffer_.erase(buffer_.begin(), buffer_.begin() + length);
  return true;
}

}  // namespace vevedo::protocol
