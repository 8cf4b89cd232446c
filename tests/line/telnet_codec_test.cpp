/*
 * Checks the Telnet codec. The Decoder separates a byte stream into plain data and events
 * (Negotiation, Subnegotiation), and the Append functions write data and commands in the same
 * encoding. Each decode case is fed once whole and once a byte at a time, so the decoder's state
 * must carry a command that is split across Feed calls. Random round trips check escaping against
 * the decoder, and one test checks that the decoder does not keep an unbounded subnegotiation.
 */
#include "line/telnet_codec.h"

#include <gtest/gtest.h>

#include <random>

#include "line/com_port_client.h"

namespace vevedo::line {
namespace {

using namespace telnet;
using Bytes = std::vector<std::uint8_t>;

struct DecodeCase {
  std::string name;
  Bytes input;
  Bytes data;
  std::vector<Event> events;
};

// Names each parameterised case by its label, so gtest does not print the raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

struct Decoded {
  Bytes data;
  std::vector<Event> events;
};

// One Decoder and one output pair persist across every Feed call, and the last slice may be short.
// For example, 11 bytes with piece 4 are fed as 4, 4 and 3.
Decoded FeedInPieces(const Bytes& input, std::size_t piece) {
  Decoder decoder;
  Decoded decoded;
  for (std::size_t at = 0; at < input.size(); at += piece) {
    const std::size_t size = std::min(piece, input.size() - at);
    decoder.Feed(std::span(input).subspan(at, size), decoded.data, decoded.events);
  }
  return decoded;
}

class TelnetDecoderTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(TelnetDecoderTest, SplitsDataFromCommandsWhole) {
  // A piece one longer than the input means one Feed call holds everything, and an empty input
  // still gets a nonzero piece.
  const Decoded decoded = FeedInPieces(GetParam().input, GetParam().input.size() + 1);
  EXPECT_EQ(decoded.data, GetParam().data);
  EXPECT_EQ(decoded.events, GetParam().events);
}

TEST_P(TelnetDecoderTest, SplitsDataFromCommandsByteByByte) {
  const Decoded decoded = FeedInPieces(GetParam().input, 1);
  EXPECT_EQ(decoded.data, GetParam().data);
  EXPECT_EQ(decoded.events, GetParam().events);
}

// Each row lists the input, the data expected back and the events expected in order. Bytes
// consumed as command parts never show up in the data.
INSTANTIATE_TEST_SUITE_P(
    Streams, TelnetDecoderTest,
    ::testing::Values(
        DecodeCase{"PlainData", {'F', 'l', 'o', 'w', 0x0D}, {'F', 'l', 'o', 'w', 0x0D}, {}},
        DecodeCase{"DoubledIacIsOneDataByte", {0x41, kIac, kIac, 0x42}, {0x41, 0xFF, 0x42}, {}},
        DecodeCase{"NegotiationBetweenData",
                   {0x41, kIac, kDo, kOptionComPort, 0x42},
                   {0x41, 0x42},
                   {Negotiation{kDo, kOptionComPort}}},
        DecodeCase{"TwoByteCommandsCarryNothing", {kIac, 241, 0x41, kIac, 249}, {0x41}, {}},
        DecodeCase{"Subnegotiation",
                   {kIac, kSb, kOptionComPort, 101, 0, 0, 0x25, 0x80, kIac, kSe, 0x0D},
                   {0x0D},
                   {Subnegotiation{kOptionComPort, {101, 0, 0, 0x25, 0x80}}}},
        DecodeCase{"DoubledIacInsideSubnegotiation",
                   {kIac, kSb, kOptionComPort, 101, kIac, kIac, 0, kIac, kSe},
                   {},
                   {Subnegotiation{kOptionComPort, {101, 0xFF, 0}}}},
        DecodeCase{"SubnegotiationWithoutSeEndsAtTheNextCommand",
                   {kIac, kSb, kOptionComPort, 106, 1, kIac, kWill, kOptionBinary, 0x41},
                   {0x41},
                   {Subnegotiation{kOptionComPort, {106, 1}}, Negotiation{kWill, kOptionBinary}}},
        DecodeCase{"StraySeIsDropped", {kIac, kSe, 0x41}, {0x41}, {}}));

// A megabyte of subnegotiation payload is dropped without being reported, and data after its IAC
// SE still arrives.
TEST(TelnetDecoder, AnEndlessSubnegotiationIsDroppedNotKept) {
  Bytes input{kIac, kSb, kOptionComPort};
  input.insert(input.end(), 1 << 20, 0x41);
  input.insert(input.end(), {kIac, kSe, 'O', 'K'});
  const Decoded decoded = FeedInPieces(input, 4096);
  EXPECT_TRUE(decoded.events.empty());
  EXPECT_EQ(decoded.data, (Bytes{'O', 'K'}));
}

// Escaping checked against the decoder on random data, 0xFF-heavy: every byte comes back as it
// was, whatever the cut between pieces.
TEST(TelnetCodec, EscapedDataComesBackUnchanged) {
  // A fixed seed makes every round the same on every run, so a failing round number can be
  // reproduced.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 200; ++round) {
    // Lengths run from 1 to 256. About a quarter of the bytes are forced to 0xFF to exercise
    // escaping.
    Bytes data(static_cast<std::size_t>(byte(random)) + 1);
    for (std::uint8_t& b : data)
      b = byte(random) < 64 ? 0xFF : static_cast<std::uint8_t>(byte(random));
    Bytes stream;
    AppendEscaped(stream, data);
    // Escaping doubles every 0xFF and adds no other 0xFF.
    EXPECT_EQ(static_cast<std::size_t>(std::count(stream.begin(), stream.end(), 0xFF)),
              2 * static_cast<std::size_t>(std::count(data.begin(), data.end(), 0xFF)));
    // Piece sizes from 1 to 7 cut the stream at random places, including between the two bytes of
    // a doubled 0xFF.
    const Decoded decoded = FeedInPieces(stream, static_cast<std::size_t>(byte(random) % 7) + 1);
    ASSERT_EQ(decoded.data, data) << "round " << round;
    EXPECT_TRUE(decoded.events.empty());
  }
}

TEST(TelnetCodec, CommandsAreWrittenAsTheyAreRead) {
  Bytes out;
  AppendNegotiation(out, kWill, kOptionComPort);
  const Bytes payload{1, 0, 0, 0xFF, 0x80};
  AppendSubnegotiation(out, kOptionComPort, payload);
  // The 0xFF inside the subnegotiation payload is doubled, and the option byte 44 is what
  // kOptionComPort writes.
  EXPECT_EQ(out, (Bytes{kIac, kWill, 44, kIac, kSb, 44, 1, 0, 0, 0xFF, 0xFF, 0x80, kIac, kSe}));
  // Decoding the written bytes returns the payload with its doubling removed.
  const Decoded decoded = FeedInPieces(out, out.size());
  EXPECT_EQ(decoded.events,
            (std::vector<Event>{Negotiation{kWill, 44}, Subnegotiation{44, payload}}));
}

}  // namespace
}  // namespace vevedo::line
