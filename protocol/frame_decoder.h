#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "protocol/frame_crc.h"

namespace vevedo::protocol {

// A run of bytes without an end mark this long can never become a reply (the longest is a few
// dozen bytes), so it is line noise and is dropped rather than kept without limit.
inline constexpr std::size_t kMaxUnterminatedBytes = 1024;

// Cuts the received byte stream into frames at each 0x0D. Bytes arrive in pieces of any size;
// whatever precedes an end mark (noise, a damaged frame, a fragment from before a port change)
// becomes a frame of its own, and the byte after the mark starts a fresh one. Frames are handed
// out whole, end mark included, in arrival order; bytes after the last end mark wait for more.
class FrameDecoder {
 public:
  // Appends received bytes. If the bytes after the last end mark then exceed
  // kMaxUnterminatedBytes, those unterminated bytes are dropped.
  void Feed(std::span<const std::uint8_t> bytes);

  // Moves the oldest complete frame into `frame` (replacing its contents) and returns true, or
  // returns false and leaves everything as it is when no end mark is held.
  bool Next(Frame& frame);

  // The bytes held and not yet taken out as frames, oldest first. Open to its owner, who may
  // inspect it, empty it or (in tests) set it.
  std::vector<std::uint8_t>& Pending() { return buffer_; }
  const std::vector<std::uint8_t>& Pending() const { return buffer_; }

 private:
  std::vector<std::uint8_t> buffer_;
};

}  // namespace vevedo::protocol
