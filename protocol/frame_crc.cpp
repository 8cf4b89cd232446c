/*
 * Builds and checks instrument frames: the text, a two-byte check with the high byte first, then
 * the end-of-frame byte. The check is a CRC with polynomial 0x1021 and start value 0xFFFF.
 * Afterwards each check byte equal to 0x0D or 0x00 is raised by one.
 */
#include "protocol/frame_crc.h"

#include <algorithm>
#include <string>

namespace vevedo::protocol {

std::uint16_t FrameCrc(std::span<const std::uint8_t> bytes) {
  // Kept in 32 bits and masked to 16 after each shift.
  std::uint32_t crc = 0xFFFF;
  for (std::uint8_t byte : bytes) {
    crc ^= static_cast<std::uint32_t>(byte) << 8;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000) != 0 ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
    }
  }
  // Each test sees the previous one's result; a raised byte (0x0E, 0x01) never meets the other
  // test for the same byte, and nothing carries into the other byte.
  if ((crc >> 8) == 0x0D) crc += 0x100;
  // The tests run in order: a high byte of 0x0D becomes 0x0E, which the next test leaves alone,
  // and a high byte of 0x00 becomes 0x01.
  if ((crc >> 8) == 0x00) crc += 0x100;
  if ((crc & 0xFF) == 0x0D) crc += 1;
  if ((crc & 0xFF) == 0x00) crc += 1;
  return static_cast<std::uint16_t>(crc);
}

std::uint16_t FrameCrc(std::string_view text) {
  return FrameCrc(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Frame BuildFrame(std::string_view text) {
  Frame frame(text.begin(), text.end());
  const std::uint16_t check = FrameCrc(text);
  frame.push_back(static_cast<std::uint8_t>(check >> 8));
  frame.push_back(static_cast<std::uint8_t>(check & 0xFF));
  frame.push_back(kEndOfFrame);
  return frame;
}

bool FrameCheckHolds(std::span<const std::uint8_t> frame) {
  // Fewer than three bytes cannot hold the check and the end byte.
  if (frame.size() < 3) return false;
  const std::size_t textLength = frame.size() - 3;
  // The two bytes before the last are read as the check, high byte first; the last byte itself is
  // not examined.
  const auto check = static_cast<std::uint16_t>(frame[textLength] << 8 | frame[textLength + 1]);
  return FrameCrc(frame.first(textLength)) == check;
}

Frame CommandFrame(std::string_view commandText) {
  std::string text(commandText);
  // Decimal commas become points before the check is computed, so "Sinv1,5" is sent as "Sinv1.5".
  std::replace(text.begin(), text.end(), ',', '.');
  return BuildFrame(text);
}

}  // namespace vevedo::protocol
