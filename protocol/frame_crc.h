#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vevedo::protocol {

inline constexpr std::uint8_t kEndOfFrame = 0x0D;

// CRC-16 (polynomial 0x1021, start 0xFFFF, most significant bit first, no reflection, no final
// xor) with the protocol's own twist: a check byte that would be 0x0D or 0x00 is raised by one,
// so that the only 0x0D in a frame is its end mark. Both ends compare adjusted values.
std::uint16_t FrameCrc(std::span<const std::uint8_t> bytes);
std::uint16_t FrameCrc(std::string_view text);

using Frame = std::vector<std::uint8_t>;

// The text's bytes, the two check bytes (high first) and 0x0D. Commands and replies alike.
Frame BuildFrame(std::string_view text);

// Whether a frame (text, two check bytes, 0x0D) carries the check value of its text. Commands and
// replies alike; the end mark itself is not looked at.
bool FrameCheckHolds(std::span<const std::uint8_t> frame);

// A command text as it goes onto the line: a comma (the decimal mark of some locales) goes out as
// a full stop, before the check value is computed, so the check covers the text as sent.
Frame CommandFrame(std::string_view commandText);

}  // namespace vevedo::protocol
