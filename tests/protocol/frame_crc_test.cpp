/*
 * Compares FrameCrc and CommandFrame with Boost's CRC-16 using the same parameters. The sent check
 * is the standard CRC of the text, with each of its two bytes raised by one when it equals 0x0D or
 * 0x00. CommandFrame sends the text with commas turned into full stops, then the adjusted check
 * high byte first, then 0x0D. Worked frames pin exact bytes, and a random sweep tests FrameCrc
 * against BoostCrc followed by Adjusted.
 */
#include "protocol/frame_crc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/crc.hpp>
#include <cstdint>
#include <random>
#include <string>

#include "tests/protocol/bytes.h"

namespace vevedo::protocol {
namespace {

using protocol_test::Bytes;
using protocol_test::Hex;

// The published CRC-16 with polynomial 0x1021, start 0xFFFF, no reflection, no final xor.
std::uint16_t BoostCrc(std::span<const std::uint8_t> bytes) {
  // Template arguments in crc_optimal's order: width, polynomial, initial value, final xor of 0,
  // and no input or output reflection.
  boost::crc_optimal<16, 0x1021, 0xFFFF, 0, false, false> crc;
  crc.process_bytes(bytes.data(), bytes.size());
  return crc.checksum();
}

std::uint16_t BoostCrc(std::string_view text) {
  return BoostCrc(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The protocol's adjustment, stated per byte: a check byte of 0x0D or 0x00 goes out raised by one.
std::uint16_t Adjusted(std::uint16_t raw) {
  // Each byte is adjusted on its own, so 0x0D00 becomes 0x0E01.
  auto raise = [](unsigned byte) { return (byte == 0x0D || byte == 0x00) ? byte + 1 : byte; };
  return static_cast<std::uint16_t>(raise(raw >> 8) << 8 | raise(raw & 0xFF));
}

struct WorkedFrame {
  std::string text;
  std::uint16_t unadjusted;
  std::uint16_t sent;
  Bytes frame;
};

void PrintTo(const WorkedFrame& row, std::ostream* out) { *out << row.text; }

class WorkedFrames : public ::testing::TestWithParam<WorkedFrame> {};

TEST_P(WorkedFrames, UnadjustedCheckMatchesTheStandardCrc) {
  // Rows hold the text as typed, so commas become full stops before the check is computed, as in
  // Fscl25,5.
  std::string sentText = GetParam().text;
  std::replace(sentText.begin(), sentText.end(), ',', '.');
  EXPECT_EQ(BoostCrc(sentText), GetParam().unadjusted);
}

TEST_P(WorkedFrames, FrameCrcGivesTheSentCheck) {
  std::string sentText = GetParam().text;
  std::replace(sentText.begin(), sentText.end(), ',', '.');
  EXPECT_EQ(FrameCrc(sentText), GetParam().sent);
}

TEST_P(WorkedFrames, CommandFrameIsTheFrameByteForByte) {
  EXPECT_EQ(Hex(CommandFrame(GetParam().text)), Hex(GetParam().frame));
}

// Rows where an adjustment shows: Sinv4.6 raises a high 0x0D (0x0DA0 to 0x0EA0), Sinv13.7 a high
// 0x00, Sinv27.2 a low 0x0D, and Sinv2.6 a low 0x00. In every frame the last three bytes are the
// sent check and 0x0D.
INSTANTIATE_TEST_SUITE_P(
    CommandFraming, WorkedFrames,
    ::testing::Values(
        WorkedFrame{"?Sync", 0xA485, 0xA485, {0x3F, 0x53, 0x79, 0x6E, 0x63, 0xA4, 0x85, 0x0D}},
        WorkedFrame{"Zero", 0x1AB9, 0x1AB9, {0x5A, 0x65, 0x72, 0x6F, 0x1A, 0xB9, 0x0D}},
        WorkedFrame{"Gasi3", 0x7E0C, 0x7E0C, {0x47, 0x61, 0x73, 0x69, 0x33, 0x7E, 0x0C, 0x0D}},
        WorkedFrame{"Sinv4.6",
                    0x0DA0,
                    0x0EA0,
                    {0x53, 0x69, 0x6E, 0x76, 0x34, 0x2E, 0x36, 0x0E, 0xA0, 0x0D}},
        WorkedFrame{"Sinv13.7",
                    0x00B4,
                    0x01B4,
                    {0x53, 0x69, 0x6E, 0x76, 0x31, 0x33, 0x2E, 0x37, 0x01, 0xB4, 0x0D}},
        WorkedFrame{"Sinv27.2",
                    0x170D,
                    0x170E,
                    {0x53, 0x69, 0x6E, 0x76, 0x32, 0x37, 0x2E, 0x32, 0x17, 0x0E, 0x0D}},
        WorkedFrame{"Sinv2.6",
                    0xBF00,
                    0xBF01,
                    {0x53, 0x69, 0x6E, 0x76, 0x32, 0x2E, 0x36, 0xBF, 0x01, 0x0D}},
        WorkedFrame{"Fscl25,5",
                    0xB402,
                    0xB402,
                    {0x46, 0x73, 0x63, 0x6C, 0x32, 0x35, 0x2E, 0x35, 0xB4, 0x02, 0x0D}}));

// Neither byte of 0x29B1 is 0x0D or 0x00, so the standard and adjusted values agree here.
TEST(FrameCrc, CheckDigitsGiveTheStandardValue) {
  EXPECT_EQ(BoostCrc("123456789"), 0x29B1);
  EXPECT_EQ(FrameCrc("123456789"), 0x29B1);
}

TEST(FrameCrc, MatchesTheStandardCrcWithTheByteAdjustmentOnRandomInput) {
  // A fixed seed makes any failure repeat with the same inputs, and lengths from 0 include the
  // empty input.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> length(0, 64);
  std::uniform_int_distribution<int> byte(0, 255);
  // Each check byte is 0x0D or 0x00 with chance 2 in 256, so about 20000 × 2 / 256 ≈ 156
  // adjustments are expected per byte, well above the bound of 50.
  int adjustedHigh = 0;
  int adjustedLow = 0;
  for (int run = 0; run < 20000; ++run) {
    Bytes input(static_cast<std::size_t>(length(random)));
    for (auto& b : input) b = static_cast<std::uint8_t>(byte(random));
    const std::uint16_t raw = BoostCrc(input);
    const std::uint16_t expected = Adjusted(raw);
    if ((expected >> 8) != (raw >> 8)) ++adjustedHigh;
    if ((expected & 0xFF) != (raw & 0xFF)) ++adjustedLow;
    // ASSERT stops at the first mismatch and prints the input and raw check, so one bad case does
    // not flood the log.
    ASSERT_EQ(FrameCrc(input), expected) << "input " << Hex(input) << " raw " << std::hex << raw;
  }
  // The comparison must have met both byte adjustments many times to mean anything.
  EXPECT_GT(adjustedHigh, 50);
  EXPECT_GT(adjustedLow, 50);
}

TEST(FrameCrc, TextAndByteOverloadsAgree) {
  const std::string text = "Flow12.345";
  EXPECT_EQ(FrameCrc(text), FrameCrc(protocol_test::ToBytes(text)));
}

}  // namespace
}  // namespace vevedo::protocol
