/*
 * Checks that TransmitTick takes at most one frame per tick from the front of commQueue and hands
 * it to the port. A layout left pending by a Type reply runs on the next tick, after any write,
 * even when nothing is queued or the write fails. The shared log records writes and
 * LayoutMainWindow calls in the order they happen, so tests can check their order.
 */
#include <gtest/gtest.h>

#include "link/device_link.h"
#include "link_test_support.h"
#include "protocol/frame_crc.h"

namespace vevedo::link {
namespace {

using protocol::BuildFrame;
using protocol::FrameCrc;
using protocol::kEndOfFrame;

using link_test::EventLog;
using link_test::Hex;

// Mixing LinkFixture into a gtest fixture makes link, port, log and ReceiveReply members of each
// test.
class TransmitTick : public ::testing::Test, public link_test::LinkFixture {};

TEST_F(TransmitTick, QueuedFramesLeaveOnePerTickInCallOrder) {
  link.SendPacket("Gasi3");
  link.SendPacket("Unti17");
  link.SendPacket("Vlvi2");

  link.TransmitTick();
  ASSERT_EQ(port.written.size(), 1u);
  EXPECT_EQ(link.commQueue.size(), 2u);
  link.TransmitTick();
  ASSERT_EQ(port.written.size(), 2u);
  EXPECT_EQ(link.commQueue.size(), 1u);
  link.TransmitTick();
  ASSERT_EQ(port.written.size(), 3u);
  EXPECT_TRUE(link.commQueue.empty());

  EXPECT_EQ(port.written[0], BuildFrame("Gasi3"));
  EXPECT_EQ(port.written[1], BuildFrame("Unti17"));
  EXPECT_EQ(port.written[2], BuildFrame("Vlvi2"));
  EXPECT_EQ(port.outputCalls, 3);

  // An empty queue makes no output call at all.
  link.TransmitTick();
  EXPECT_EQ(port.outputCalls, 3);
}

TEST_F(TransmitTick, WithThePortClosedTheQueueDrainsOneFramePerTickAndNothingIsWritten) {
  port.Close();
  for (const char* text : {"Gasi3", "Unti17", "Vlvi2"}) link.SendPacket(text);

  // Expects queue sizes 2, 1 and 0 after the three ticks, then stops.
  for (std::size_t left = 2;; --left) {
    link.TransmitTick();
    EXPECT_EQ(link.commQueue.size(), left);
    if (left == 0) break;
  }
  // An output call is still made for each frame while closed; the frame is dropped from the queue
  // all the same.
  EXPECT_EQ(port.outputCalls, 3);
  EXPECT_TRUE(port.written.empty());

  // Lost frames are not retried once the port works again.
  port.Open();
  link.TransmitTick();
  EXPECT_TRUE(port.written.empty());
}

TEST_F(TransmitTick, TypeReplyLaysOutOnceMoreOnTheNextTickAfterTheWrite) {
  ReceiveReply("Type1");
  ASSERT_EQ(log, (EventLog{"LayoutMainWindow"}));
  EXPECT_TRUE(link.record.RelayoutPending);

  link.SendPacket("Zero");
  log.clear();
  link.TransmitTick();
  // The write comes first, then the pending layout, in the same tick.
  EXPECT_EQ(log, (EventLog{"write " + Hex(BuildFrame("Zero")), "LayoutMainWindow"}));
  EXPECT_FALSE(link.record.RelayoutPending);

  log.clear();
  link.TransmitTick();
  EXPECT_TRUE(log.empty());
}

TEST_F(TransmitTick, PendingLayoutRunsOnATickWithNothingToSend) {
  // Type0 leaves a layout pending just as Type1 does.
  ReceiveReply("Type0");
  log.clear();
  link.TransmitTick();
  EXPECT_EQ(log, (EventLog{"LayoutMainWindow"}));
  link.TransmitTick();
  EXPECT_EQ(Count("LayoutMainWindow"), 1);
}

TEST_F(TransmitTick, PendingLayoutRunsEvenWhenTheWriteFails) {
  ReceiveReply("Type1");
  port.Close();
  link.SendPacket("Zero");
  log.clear();
  link.TransmitTick();
  EXPECT_EQ(log, (EventLog{"LayoutMainWindow"}));
  EXPECT_TRUE(link.commQueue.empty());
}

TEST_F(TransmitTick, IdleTickChangesNothing) {
  ReceiveReply("Flow12.5");
  ReceiveReply("Unti17");
  const std::string before = State();
  log.clear();

  link.TransmitTick();

  EXPECT_TRUE(log.empty());
  EXPECT_EQ(port.outputCalls, 0);
  EXPECT_EQ(State(), before);
}

}  // namespace
}  // namespace vevedo::link
