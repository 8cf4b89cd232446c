/*
 * Tests FrameDecoder. It collects fed bytes and hands out each complete frame through Next, one
 * per call, up to and including its 0x0D end mark, written here as \r. Bytes after the last mark
 * wait in Pending for later Feeds. An unterminated run may reach kMaxUnterminatedBytes, but
 * passing that bound drops it, while frames already complete in the same Feed still come out.
 */
#include "protocol/frame_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "protocol/frame_crc.h"
#include "tests/protocol/bytes.h"

namespace vevedo::protocol {
namespace {

using protocol_test::Bytes;
using protocol_test::ToBytes;

// Pulls every frame complete so far. Next returning false means none is left now, not that the
// stream has ended.
std::vector<Bytes> Drain(FrameDecoder& decoder) {
  std::vector<Bytes> frames;
  Frame frame;
  while (decoder.Next(frame)) frames.push_back(frame);
  return frames;
}

TEST(FrameDecoder, AFrameInPiecesComesOutOnceItsEndMarkArrives) {
  const Bytes frame = BuildFrame("Flow12.34");
  FrameDecoder decoder;
  decoder.Feed(std::span(frame).first(3));
  EXPECT_TRUE(Drain(decoder).empty());
  decoder.Feed(std::span(frame).subspan(3, 2));
  EXPECT_TRUE(Drain(decoder).empty());
  decoder.Feed(std::span(frame).subspan(5));
  EXPECT_EQ(Drain(decoder), std::vector<Bytes>{frame});
  EXPECT_TRUE(decoder.Pending().empty());
}

TEST(FrameDecoder, JoinedFramesComeOutInOrderAndATailWaits) {
  Bytes stream = BuildFrame("Gasi3");
  const Bytes second = BuildFrame("Unti2");
  stream.insert(stream.end(), second.begin(), second.end());
  stream.insert(stream.end(), {'F', 'l', 'o'});
  FrameDecoder decoder;
  decoder.Feed(stream);
  EXPECT_EQ(Drain(decoder), (std::vector<Bytes>{BuildFrame("Gasi3"), second}));
  EXPECT_EQ(decoder.Pending(), ToBytes("Flo"));
}

// The end mark belongs to the frame it closes, so a lone \r is a frame by itself and nothing is
// merged or lost.
TEST(FrameDecoder, WhateverPrecedesAnEndMarkIsAFrameOfItsOwn) {
  FrameDecoder decoder;
  decoder.Feed(ToBytes("\r\rxy\r"));
  EXPECT_EQ(Drain(decoder), (std::vector<Bytes>{ToBytes("\r"), ToBytes("\r"), ToBytes("xy\r")}));
}

// A run of exactly kMaxUnterminatedBytes is kept and one more byte clears it, after which the
// decoder starts clean for the next frame.
TEST(FrameDecoder, UnterminatedNoiseIsBoundedAndTheNextFrameStillComesThrough) {
  FrameDecoder decoder;
  const Bytes noise(kMaxUnterminatedBytes, 'x');
  decoder.Feed(noise);
  EXPECT_EQ(decoder.Pending().size(), kMaxUnterminatedBytes);  // at the bound: kept
  decoder.Feed(ToBytes("x"));
  EXPECT_TRUE(decoder.Pending().empty());  // over it: dropped
  const Bytes frame = BuildFrame("Idsn123");
  decoder.Feed(frame);
  EXPECT_EQ(Drain(decoder), std::vector<Bytes>{frame});
}

TEST(FrameDecoder, TheBoundKeepsCompleteFramesBeforeTheNoise) {
  FrameDecoder decoder;
  Bytes stream = BuildFrame("Vers1.06");
  stream.insert(stream.end(), kMaxUnterminatedBytes + 1, 'x');
  decoder.Feed(stream);
  EXPECT_EQ(Drain(decoder), std::vector<Bytes>{BuildFrame("Vers1.06")});
  EXPECT_TRUE(decoder.Pending().empty());
}

// Any cut of a stream into pieces gives the frames the whole stream gives.
TEST(FrameDecoder, PieceSizesDoNotChangeTheFrames) {
  Bytes stream;
  std::vector<Bytes> expected;
  for (const char* text : {"Flow1.5", "Gasm0", "Gasn0Air", "Type0", "Sinv13.7", "Fscl25.5"}) {
    const Bytes frame = BuildFrame(text);
    stream.insert(stream.end(), frame.begin(), frame.end());
    expected.push_back(frame);
  }
  std::mt19937 random(11);
  for (int run = 0; run < 200; ++run) {
    FrameDecoder decoder;
    std::vector<Bytes> frames;
    for (std::size_t at = 0; at < stream.size();) {
      const std::size_t size = std::uniform_int_distribution<std::size_t>(1, 24)(random);
      const std::size_t take = std::min(size, stream.size() - at);
      decoder.Feed(std::span(stream).subspan(at, take));
      at += take;
      for (Bytes& frame : Drain(decoder)) frames.push_back(std::move(frame));
    }
    ASSERT_EQ(frames, expected);
  }
}

}  // namespace
}  // namespace vevedo::protocol
