#pragma once

// The "Flow" readings the measurements feed the program: a hundred different values of the same
// width that wander as a steady flow's do, so the text shown changes on every reading while each
// frame has the same length (a count of bytes is a count of readings).

#include <cstdint>
#include <cstdio>
#include <vector>

#include "protocol/frame_crc.h"

namespace vevedo::bench {

inline std::vector<protocol::Frame> FlowFrames() {
  std::vector<protocol::Frame> frames;
  for (int i = 0; i < 100; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "Flow%.2f", 25.0 + (i % 10) * 0.13 - (i / 10) * 0.07);
    frames.push_back(protocol::BuildFrame(text));
  }
  return frames;
}

}  // namespace vevedo::bench
