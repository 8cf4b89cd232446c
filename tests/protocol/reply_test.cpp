/*
 * Checks ParseReply against a table of frames, most made by BuildFrame from reply text and a few
 * built by hand. Each row says whether the bytes should parse at all and, if they do, which name,
 * value text, number and check result come out. The received check is also compared with the two
 * bytes just before the last one, read high byte first.
 */
#include "protocol/reply.h"

#include <gtest/gtest.h>

#include <string>

#include "protocol/frame_crc.h"
#include "tests/protocol/bytes.h"

namespace vevedo::protocol {
namespace {

using protocol_test::Bytes;
using protocol_test::ToBytes;

// One table row: the frame under test and what ParseReply should report for it.
struct ParseRow {
  std::string label;
  Bytes frame;
  bool isReply;
  std::string name;
  std::string value;
  // Number read from the start of the value text: "3Argon" gives 3, "4,6" gives 4, " 2.5e1x" gives
  // 25, and "AB12-7" gives 0.
  double number;
  // Whether the check sent in the frame matches the one computed over its text.
  bool checkValid;
};

// Lets gtest print a failing row by its label instead of dumping every field.
void PrintTo(const ParseRow& row, std::ostream* out) { *out << row.label; }

// Flips the lowest bit of one byte of a copy. In "Flow12.345", byte 5 is '2', which becomes '3';
// the check no longer matches, so the reply still parses but reads "13.345" with checkValid false.
Bytes Corrupted(Bytes frame, std::size_t at) {
  frame[at] ^= 0x01;
  return frame;
}

class ParseReplyTable : public ::testing::TestWithParam<ParseRow> {};

TEST_P(ParseReplyTable, ReadsNameValueNumberAndCheck) {
  const ParseRow& row = GetParam();
  const std::optional<Reply> reply = ParseReply(row.frame);
  ASSERT_EQ(reply.has_value(), row.isReply);
  if (!reply) return;
  EXPECT_EQ(reply->name, row.name);
  EXPECT_EQ(reply->value, row.value);
  EXPECT_DOUBLE_EQ(reply->number, row.number);
  EXPECT_EQ(reply->checkValid, row.checkValid);
  // For a row whose check byte was flipped, this is the flipped value, not the one that would
  // match.
  EXPECT_EQ(reply->receivedCheck,
            row.frame[row.frame.size() - 3] * 256 + row.frame[row.frame.size() - 2]);
}

// In "seven bytes", a four-letter name with no value gives a frame of 7 bytes, which ParseReply
// refuses. In "corrupted check", byte 6 of "Flow1" is the second check byte, so the value stays
// intact.
INSTANTIATE_TEST_SUITE_P(
    Replies, ParseReplyTable,
    ::testing::Values(
        ParseRow{"flow", BuildFrame("Flow12.345"), true, "Flow", "12.345", 12.345, true},
        ParseRow{"one character value", BuildFrame("Type1"), true, "Type", "1", 1, true},
        ParseRow{"text value", BuildFrame("IdsnAB12-7"), true, "Idsn", "AB12-7", 0, true},
        ParseRow{"gas entry", BuildFrame("Gasn3Argon"), true, "Gasn", "3Argon", 3, true},
        ParseRow{"exponent", BuildFrame("Fscl 2.5e1x"), true, "Fscl", " 2.5e1x", 25, true},
        ParseRow{"comma is no decimal point", BuildFrame("Sinv4,6"), true, "Sinv", "4,6", 4, true},
        ParseRow{"corrupted value", Corrupted(BuildFrame("Flow12.345"), 5), true, "Flow", "13.345",
                 13.345, false},
        ParseRow{"corrupted check", Corrupted(BuildFrame("Flow1"), 6), true, "Flow", "1", 1, false},
        ParseRow{"seven bytes", BuildFrame("Type"), false, "", "", 0, false},
        ParseRow{"lone end mark", Bytes{0x0D}, false, "", "", 0, false},
        ParseRow{"no end mark", ToBytes("Flow12.345ab"), false, "", "", 0, false}),
    [](const auto& info) {
      std::string name = info.param.label;
      // gtest accepts only letters, digits and underscores in test names, so "one character value"
      // becomes "one_character_value".
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

}  // namespace
}  // namespace vevedo::protocol
