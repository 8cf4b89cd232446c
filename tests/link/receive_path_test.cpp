/*
 * Checks the receive side of DeviceLink. On a receive notification, MSComm1_OnComm reads one chunk
 * from the port. The fixture limits that chunk to 24 bytes. The chunk is appended to
 * receiveBuffer, and GetCommand then cuts complete frames ending in the end mark, each of which
 * goes to dispatch. A frame is acted on only if it is at least 8 bytes long and passes its check.
 * Bytes without an end mark stay buffered for the next read, up to kMaxUnterminatedBytes.
 * receiveLast() is the index of the last buffered byte, or -1 when the buffer is empty. Any other
 * notification code leaves everything untouched.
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

using link_test::Bytes;
using link_test::EventLog;
using link_test::ToBytes;

// Concatenates the parts in the order given.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// Clamps the end to the buffer size, so a count that runs past the end takes the rest. For
// example, Slice(frame, 5, frame.size()) takes everything from index 5 on.
Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t count) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
               bytes.begin() + static_cast<std::ptrdiff_t>(std::min(from + count, bytes.size())));
}

class ReceivePath : public ::testing::Test, public link_test::LinkFixture {};

// The port's other notifications: send threshold, CTS, DSR, CD, ring, end-of-file character,
// and the error events (break, framing, overrun, receive overflow, parity, transmit full, DCB).
class OtherEvents : public ReceivePath, public ::testing::WithParamInterface<int> {};

// A frame is already waiting, so a handler that read on any event would be caught by inputCalls or
// by the chunk disappearing.
TEST_P(OtherEvents, ChangeNothing) {
  port.Serve(BuildFrame("Flow12.5"));
  const std::string before = State();
  link.MSComm1_OnComm(GetParam());
  EXPECT_EQ(port.inputCalls, 0);
  EXPECT_EQ(port.PendingChunks(), 1u);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(State(), before);
}

INSTANTIATE_TEST_SUITE_P(MSComm1_OnComm, OtherEvents,
                         ::testing::Values(0, 1, 3, 4, 5, 6, 7, 1001, 1004, 1006, 1008, 1009, 1010,
                                           1011, -2));

// After 3 and then 2 more bytes, receiveLast() is 2 and then 4. Nothing is dispatched until the
// closing bytes arrive, and then the buffer empties.
TEST_F(ReceivePath, FrameInPiecesIsDispatchedOnceWhenItsEndMarkArrives) {
  const Bytes frame = BuildFrame("Flow12.5");
  Receive(Slice(frame, 0, 3));
  EXPECT_EQ(link.receiveLast(), 2);
  Receive(Slice(frame, 3, 2));
  EXPECT_EQ(link.receiveLast(), 4);
  EXPECT_TRUE(log.empty());
  Receive(Slice(frame, 5, frame.size()));
  EXPECT_EQ(log, (EventLog{"ShowMassFlowScr"}));
  EXPECT_EQ(link.record.FlowText, "12.50");
  EXPECT_EQ(link.receiveLast(), -1);
}

// Two 8-byte frames and 5 bytes of a third make 21 bytes, under the 24-byte read, so a single
// Input call delivers all of them. The 5 leftover bytes stay at indices 0 to 4.
TEST_F(ReceivePath, TwoFramesInOneReadAreDispatchedInOrderAndTrailingBytesStay) {
  const Bytes third = BuildFrame("Flow3");
  Receive(Join({BuildFrame("Flow1"), BuildFrame("Vlvi2"), Slice(third, 0, 5)}));
  EXPECT_EQ(port.inputCalls, 1);
  EXPECT_EQ(log, (EventLog{"ShowMassFlowScr", "CBoxValveNames_Change", "ShowValveScr"}));
  EXPECT_EQ(link.record.FlowText, "1.000");
  EXPECT_EQ(link.record.valveIndex, 2);
  EXPECT_EQ(link.receiveLast(), 4);
  EXPECT_EQ(link.receiveBuffer, Slice(third, 0, 5));

  Receive(Slice(third, 5, third.size()));
  EXPECT_EQ(link.record.FlowText, "3.000");
  EXPECT_EQ(link.receiveLast(), -1);
}

// Eight bytes is the shortest frame that gets dispatched.
TEST_F(ReceivePath, EightByteFrameIsDispatched) {
  const Bytes frame = BuildFrame("Vers7");
  ASSERT_EQ(frame.size(), 8u);
  Receive(frame);
  EXPECT_EQ(form.Text("FirmwareLabel"), "7");
}

TEST_F(ReceivePath, SevenByteFrameIsDropped) {
  // A name with an empty value and a valid check: dispatched, it would relay the window.
  const Bytes frame = BuildFrame("Type");
  // One byte short of the minimum, so the frame is cut and dropped even though its check would
  // pass.
  ASSERT_EQ(frame.size(), 7u);
  const std::string before = State();
  Receive(frame);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(State(), before);
}

// The first piece is three bytes and too short. The second is nine bytes but fails its check.
// FlowReplyCount of 1 shows that neither of them counted as a flow reply.
TEST_F(ReceivePath, GarbageBeforeAnEndMarkIsDroppedAndTheNextFrameActs) {
  // Too short, then long enough but failing the check, then a good frame, all in one read.
  Receive(Join({ToBytes("x\x01\r"), ToBytes("Flow99zz\r"), BuildFrame("Flow12.5")}));
  EXPECT_EQ(log, (EventLog{"ShowMassFlowScr"}));
  EXPECT_EQ(link.record.FlowText, "12.50");
  EXPECT_EQ(link.FlowReplyCount, 1);
}

TEST_F(ReceivePath, GarbageInOneReadAndTheFrameInTheNext) {
  Receive(ToBytes("\xFF\xFE noise\r"));
  // Noise ending in an end mark is cut as one bad frame, which leaves the buffer empty.
  EXPECT_EQ(link.receiveLast(), -1);
  Receive(BuildFrame("Idsn4711"));
  EXPECT_EQ(form.Text("SerialNumberLabel"), "4711");
}

TEST_F(ReceivePath, FragmentBeforeAFrameJoinsItAndBothAreLost) {
  // Bytes left over without an end mark become the head of the next frame, which then fails its
  // check; the frame after that is read normally.
  Receive(ToBytes("Flo"));
  Receive(BuildFrame("Flow12.5"));
  // "Flo" plus the frame forms one longer frame whose check fails, so neither part acts.
  EXPECT_TRUE(log.empty());
  Receive(BuildFrame("Flow12.5"));
  EXPECT_EQ(log, (EventLog{"ShowMassFlowScr"}));
}

// 0x55 is never an end mark, so the buffer can only grow. Two reads beyond kMaxUnterminatedBytes /
// 24 are enough to pass the limit, and by then the buffer must have been emptied at least once
// without dispatching anything.
TEST_F(ReceivePath, LongRunWithoutAnEndMarkIsDiscardedAndTheLinkRecovers) {
  const Bytes noise(24, 0x55);
  bool discarded = false;
  const std::size_t reads = kMaxUnterminatedBytes / noise.size() + 2;
  for (std::size_t read = 0; read < reads && !discarded; ++read) {
    Receive(noise);
    ASSERT_LE(link.receiveBuffer.size(), kMaxUnterminatedBytes);
    discarded = link.receiveLast() == -1;
  }
  ASSERT_TRUE(discarded) << "the buffer kept growing without an end mark";
  EXPECT_TRUE(log.empty());

  Receive(BuildFrame("Flow12.5"));
  EXPECT_EQ(link.record.FlowText, "12.50");
}

// 10000 reads of 24 bytes is 240000 bytes, far over the limit, and the size is checked after every
// read. The lone end mark flushes any partial noise still buffered. Without it, that noise would
// become the head of the next frame and spoil it.
TEST_F(ReceivePath, BufferStaysBoundedUnderEndlessNoise) {
  const Bytes noise(24, 0xA5);
  for (int read = 0; read < 10000; ++read) {
    Receive(noise);
    ASSERT_LE(link.receiveBuffer.size(), kMaxUnterminatedBytes);
  }
  Receive(ToBytes("\r"));
  Receive(BuildFrame("Vers2.07"));
  EXPECT_EQ(form.Text("FirmwareLabel"), "2.07");
}

// The two frames are 10 and 12 bytes. The first 24-byte read also takes 2 bytes of the 8-byte
// third frame, so receiveLast() is 1 and no flow is set until the second read brings the other 6.
TEST_F(ReceivePath, OneReadOfAtMost24BytesPerNotification) {
  // 30 bytes waiting: one notification takes 24, the frame completes with the next.
  const Bytes frames = Join({BuildFrame("Fscl100"), BuildFrame("Vers1.06b")});
  ASSERT_EQ(frames.size(), 22u);
  const Bytes input = Join({frames, BuildFrame("Flow1")});
  ASSERT_EQ(input.size(), 30u);
  port.Serve(input);

  link.MSComm1_OnComm(platform::kComEvReceive);
  EXPECT_EQ(port.inputCalls, 1);
  EXPECT_EQ(link.record.FullScaleText, "100.0");
  EXPECT_EQ(form.Text("FirmwareLabel"), "1.06b");
  EXPECT_EQ(link.receiveLast(), 1);
  EXPECT_TRUE(link.record.FlowText.empty());

  link.MSComm1_OnComm(platform::kComEvReceive);
  EXPECT_EQ(port.inputCalls, 2);
  EXPECT_EQ(link.record.FlowText, "1.000");
}

// With the port empty, the read returns no bytes and the partial "Flo" stays as it was.
TEST_F(ReceivePath, NotificationWithNothingWaitingChangesNothing) {
  Receive(ToBytes("Flo"));
  const std::string before = State();
  link.MSComm1_OnComm(platform::kComEvReceive);
  EXPECT_EQ(State(), before);
}

// GetCommand copies the frame up to and including its end mark into replyFrame, sets replyCrIndex
// to the mark's position within that frame, and moves the rest of the buffer to the front. When no
// end mark is left, it returns false, sets replyCrIndex to -1 and keeps the remainder.
TEST_F(ReceivePath, GetCommandCutsOneFrameAndMovesTheRestDown) {
  link.receiveBuffer = Join({ToBytes("ab\rcd\r"), ToBytes("ef")});
  ASSERT_TRUE(link.GetCommand());
  EXPECT_EQ(link.replyFrame, ToBytes("ab\r"));
  EXPECT_EQ(link.replyCrIndex, 2);
  EXPECT_EQ(link.receiveBuffer, ToBytes("cd\ref"));
  ASSERT_TRUE(link.GetCommand());
  EXPECT_EQ(link.replyFrame, ToBytes("cd\r"));
  EXPECT_EQ(link.receiveLast(), 1);
  EXPECT_FALSE(link.GetCommand());
  EXPECT_EQ(link.replyCrIndex, -1);
  EXPECT_EQ(link.receiveBuffer, ToBytes("ef"));
}

TEST_F(ReceivePath, GetCommandOnAnEmptyBufferFindsNothing) {
  EXPECT_FALSE(link.GetCommand());
  EXPECT_EQ(link.replyCrIndex, -1);
  EXPECT_EQ(link.receiveLast(), -1);
}

// "Flow1" is sent without an end mark and would otherwise prefix the next frame and make it fail
// its check.
TEST_F(ReceivePath, ClearReceiveBufferEmptiesIt) {
  Receive(ToBytes("Flow1"));
  link.ClearReceiveBuffer();
  EXPECT_EQ(link.receiveLast(), -1);
  Receive(BuildFrame("Flow2"));
  EXPECT_EQ(link.record.FlowText, "2.000");
}

}  // namespace
}  // namespace vevedo::link
