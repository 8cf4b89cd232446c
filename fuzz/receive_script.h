#pragma once

// How a fuzz input drives the receive side of the device link. The input is read from both ends:
// the bytes of the line are taken from the front, and one control byte per notification from the
// back, so that a plain capture of the line is already a meaningful input.
//
// Control byte c:
//   c & 0x1F   bytes the port receives before the notification (0 to 31; the port hands over at
//              most 24 per read, so a larger piece is read across several notifications)
//   c >> 5 = 6 a notification other than "received data", with no new bytes
//   c >> 5 = 7 a transmit tick after the notification
// If the first control byte (the input's last) has c >> 5 = 5, every frame of the line gets its
// correct check bytes before it is served, so that arbitrary names and values reach the
// dispatcher's actions instead of stopping at its check.
// Steps go on until the two ends meet; whatever the port still holds is then read out.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "protocol/frame_crc.h"

namespace vevedo::fuzz {

inline constexpr int kOtherEvents[] = {1, 3, 4, 5, 6, 7, 1001, 1004, 1006, 1008, 1009, 1010, 1011};

struct Step {
  enum class Kind { Receive, OtherEvent } kind = Kind::Receive;
  std::span<const std::uint8_t> bytes;  // served to the port before a receive notification
  int eventCode = 2;
  bool tick = false;
};

// A script read: the line's bytes (sealed if asked) and the steps, whose bytes view the line.
// One buffer for the whole line keeps an input's cost to a few allocations however many steps
// it has, which is most of what a fuzzer's executions a second depend on.
struct Script {
  std::vector<std::uint8_t> line;
  std::vector<Step> steps;
};

// Rewrites the two bytes before each 0x0D of the line with the check value of the frame's
// earlier bytes. A check byte is never 0x0D, so the frames stay as they were.
inline void SealFrames(std::vector<std::uint8_t>& line) {
  for (std::size_t at = 0, start = 0; at < line.size(); ++at) {
    if (line[at] != vevedo::protocol::kEndOfFrame) continue;
    if (at - start >= 7) {
      const std::uint16_t check = vevedo::protocol::FrameCrc(
          std::span<const std::uint8_t>(line).subspan(start, at - 2 - start));
      line[at - 2] = static_cast<std::uint8_t>(check >> 8);
      line[at - 1] = static_cast<std::uint8_t>(check & 0xFF);
    }
    start = at + 1;
  }
}

// Cuts the input into steps; every step consumes at least one byte, so this always ends.
inline Script ReadScript(const std::uint8_t* data, std::size_t size) {
  Script script;
  script.steps.reserve(size);
  std::size_t front = 0;
  std::size_t back = size;
  struct Cut {
    std::size_t begin = 0, count = 0;
  };
  std::vector<Cut> cuts;
  cuts.reserve(size);
  while (front < back) {
    Step step;
    Cut cut{front, 0};
    const std::uint8_t control = data[--back];
    const int high = control >> 5;
    if (high == 6) {
      step.kind = Step::Kind::OtherEvent;
      step.eventCode = kOtherEvents[control % std::size(kOtherEvents)];
    } else {
      cut.count = std::min<std::size_t>(control & 0x1F, back - front);
      front += cut.count;
      step.tick = high == 7;
    }
    script.steps.push_back(step);
    cuts.push_back(cut);
  }
  script.line.assign(data, data + front);
  if (size > 0 && data[size - 1] >> 5 == 5) SealFrames(script.line);
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    script.steps[i].bytes =
        std::span<const std::uint8_t>(script.line).subspan(cuts[i].begin, cuts[i].count);
  }
  return script;
}

// The inverse for seeds: a line cut into the given pieces (each at most 31 bytes, together the
// whole line), its frames sealed on reading if asked.
inline std::vector<std::uint8_t> WriteScript(const std::vector<std::uint8_t>& line,
                                             const std::vector<std::size_t>& pieces,
                                             bool sealed = false) {
  std::vector<std::uint8_t> input = line;
  for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
    input.push_back(static_cast<std::uint8_t>(*piece & 0x1F));
  }
  if (sealed && !pieces.empty()) input.back() |= 0xA0;
  return input;
}

}  // namespace vevedo::fuzz
