/*
 * Checks that SendPacket only puts frames on commQueue and never writes them to the port. Each
 * call adds one frame, in call order, and the frame is the one the protocol builds for the text,
 * with any comma sent as a point. ReadMeterParameters queues the sync query. A seeded random run
 * checks that every frame is laid out as text, two check bytes and one end mark.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "link/device_link.h"
#include "link_test_support.h"
#include "protocol/frame_crc.h"

namespace vevedo::link {
namespace {

using link_test::Bytes;
using link_test::Hex;
using link_test::LinkFixture;
using protocol::BuildFrame;
using protocol::kEndOfFrame;

// The framing itself is held byte for byte by the protocol's own tests; here, that the link
// queues exactly the frame the protocol makes of each worked command text.
TEST(SendPacket, QueuesTheProtocolsCommandFrame) {
  for (const char* text :
       {"?Sync", "Zero", "Gasi3", "Sinv4.6", "Sinv13.7", "Sinv27.2", "Sinv2.6", "Fscl25,5"}) {
    // A fresh fixture for each text keeps the queue at exactly one frame.
    LinkFixture fixture;
    fixture.link.SendPacket(text);
    ASSERT_EQ(fixture.link.commQueue.size(), 1u) << text;
    EXPECT_EQ(Hex(fixture.link.commQueue.front()), Hex(protocol::CommandFrame(text))) << text;
  }
}

TEST(SendPacket, NoFrameHoldsAnEndMarkBeforeItsEndNorAZeroCheckByte) {
  // The fixed seed makes the 20000 texts the same on every run.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> length(1, 24);
  // Printable ASCII only; the end byte 0D of the sync frame lies below this range, so only a check
  // byte could collide with the end mark.
  std::uniform_int_distribution<int> character(0x20, 0x7E);
  LinkFixture fixture;
  for (int run = 0; run < 20000; ++run) {
    std::string text(static_cast<std::size_t>(length(random)), ' ');
    for (char& c : text) c = static_cast<char>(character(random));
    fixture.link.SendPacket(text);
    const Bytes& frame = fixture.link.commQueue.back();
    // For example, "?Sync" is 5 bytes, then the check bytes A4 85, then 0D: 8 bytes in all.
    ASSERT_EQ(frame.size(), text.size() + 3);
    ASSERT_EQ(frame.back(), kEndOfFrame);
    ASSERT_EQ(std::count(frame.begin(), frame.end(), kEndOfFrame), 1) << text;
    ASSERT_NE(frame[frame.size() - 3], 0x00) << text;
    ASSERT_NE(frame[frame.size() - 2], 0x00) << text;
    // Popping keeps the single fixture's queue empty, so back() is always the newest frame.
    fixture.link.commQueue.pop_back();
  }
}

TEST(SendPacket, CommaGoesOutAsAPoint) {
  LinkFixture fixture;
  fixture.link.SendPacket("Fscl25,5");
  fixture.link.SendPacket("Fscl25.5");
  ASSERT_EQ(fixture.link.commQueue.size(), 2u);
  EXPECT_EQ(fixture.link.commQueue[0], fixture.link.commQueue[1]);
  EXPECT_EQ(fixture.link.commQueue[0], BuildFrame("Fscl25.5"));
}

TEST(SendPacket, EachCallAppendsOneFrameInCallOrder) {
  LinkFixture fixture;
  fixture.link.SendPacket("Gasi3");
  fixture.link.SendPacket("Gasi3");
  fixture.link.SendPacket("Zero");
  ASSERT_EQ(fixture.link.commQueue.size(), 3u);
  EXPECT_EQ(fixture.link.commQueue[0], BuildFrame("Gasi3"));
  EXPECT_EQ(fixture.link.commQueue[1], BuildFrame("Gasi3"));
  EXPECT_EQ(fixture.link.commQueue[2], BuildFrame("Zero"));
}

TEST(SendPacket, ReadMeterParametersQueuesTheSyncQuery) {
  LinkFixture fixture;
  fixture.link.ReadMeterParameters();
  ASSERT_EQ(fixture.link.commQueue.size(), 1u);
  EXPECT_EQ(Hex(fixture.link.commQueue.front()), "3F 53 79 6E 63 A4 85 0D");
}

TEST(SendPacket, WritesNothingToThePort) {
  LinkFixture fixture;
  fixture.link.SendPacket("Zero");
  EXPECT_EQ(fixture.port.outputCalls, 0);
}

}  // namespace
}  // namespace vevedo::link
