/*
 * Drives HubCore directly, with no sockets and a clock moved by hand. Clients are added with a
 * name, a read-only flag and an overflow policy; the ids that come back address every later call.
 * Client bytes enter through FromClient, the line is polled with NextDue and NextForLine,
 * instrument frames enter through FromInstrument, and each client's pending bytes are read with
 * Output and acknowledged with Consumed. The tests cover framing and garbage counts, pacing, fair
 * turns with a bounded queue, read-only refusals, fan-out, and the two overflow policies, whose
 * reports are collected through TakeMessages and TakeDisconnects.
 */
#include "cli/hub_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/frame_crc.h"

namespace vevedo::cli {
namespace {

using namespace std::chrono_literals;
using protocol::Frame;

// The clock's epoch; tests add durations to it, so no real time passes.
const HubCore::Clock::time_point kStart{};

Frame Command(std::string_view text) { return protocol::BuildFrame(text); }

// A view over the string's bytes, valid only while the string lives, so each use here stays within
// one full expression.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string AsText(const Frame& frame) { return {frame.begin(), frame.end()}; }

// The command text of a whole frame.
std::string TextOf(const Frame& frame) { return {frame.begin(), frame.end() - 3}; }

// Everything the line receives when it is asked once per pace until nothing is left.
std::vector<std::string> DrainLine(HubCore& hub, HubCore::Clock::time_point& now) {
  std::vector<std::string> sent;
  // NextDue returns an optional duration that is empty once nothing waits, so the loop ends when
  // every queue is drained.
  while (hub.NextDue(now)) {
    const std::optional<Frame> frame = hub.NextForLine(now);
    if (frame) sent.push_back(TextOf(*frame));
    // Stepping by exactly one pace keeps every call at the earliest moment the next frame may
    // leave.
    now += HubCore::kPace;
  }
  return sent;
}

// All pending output of a client, taken as its transport would take it.
std::string TakeOutput(HubCore& hub, int id) {
  std::string out;
  // Pending output can come in more than one piece, so the loop keeps taking and acknowledging
  // until Output is empty.
  for (auto piece = hub.Output(id); !piece.empty(); piece = hub.Output(id)) {
    out.append(piece.begin(), piece.end());
    hub.Consumed(id, piece.size());
  }
  return out;
}

// ---- Whole frames only: each row is what one client sends, in pieces, and what reaches the line.
struct ClientBytesCase {
  const char* name;
  std::vector<std::string> pieces;
  // The command texts that must reach the line, in order.
  std::vector<std::string> toLine;
  // The expected garbage counter: one per rejected run, so 2000 stray bytes count once, and each
  // lone end mark counts once.
  long long garbage;
};

std::string Whole(std::string_view text) { return AsText(Command(text)); }

class HubWholeFrames : public ::testing::TestWithParam<ClientBytesCase> {};

TEST_P(HubWholeFrames, OnlyWholeFramesWithAValidCheckReachTheLine) {
  const ClientBytesCase& row = GetParam();
  HubCore hub;
  // A writable client whose output overflow leads to disconnection.
  const int id = hub.AddClient("client", false, OutputOverflow::kDisconnect);
  for (const std::string& piece : row.pieces) hub.FromClient(id, Bytes(piece));
  auto now = kStart;
  EXPECT_EQ(DrainLine(hub, now), row.toLine);
  EXPECT_EQ(hub.Counters(id).garbage, row.garbage);
}

std::string BadCheck(std::string_view text) {
  std::string frame = Whole(text);
  // Flipping the low bit of the byte before the last breaks the frame's check but keeps its length
  // and its end.
  frame[frame.size() - 2] = static_cast<char>(frame[frame.size() - 2] ^ 0x01);
  return frame;
}

// One piece per byte, so a frame has to be reassembled across many FromClient calls.
std::vector<std::string> OneByteAtATime(const std::string& bytes) {
  std::vector<std::string> pieces;
  for (char c : bytes) pieces.emplace_back(1, c);
  return pieces;
}

// PartialFrameWaits has no end mark yet, so nothing is sent and nothing is counted.
// CheckBytesSplit cuts the frame at byte 8, inside its tail. The final lambda names each
// instantiated test after its row.
INSTANTIATE_TEST_SUITE_P(
    Rows, HubWholeFrames,
    ::testing::Values(
        ClientBytesCase{"Whole", {Whole("?Sync")}, {"?Sync"}, 0},
        ClientBytesCase{"ByteByByte", OneByteAtATime(Whole("Sinv12.5")), {"Sinv12.5"}, 0},
        ClientBytesCase{"ShortestCommand", {Whole("Zero")}, {"Zero"}, 0},
        ClientBytesCase{"TwoInOnePiece", {Whole("Gasi3") + Whole("?Sync")}, {"Gasi3", "?Sync"}, 0},
        ClientBytesCase{"NoiseThenFrame", {"xyz\r", Whole("?Sync")}, {"?Sync"}, 1},
        ClientBytesCase{"BadCheck", {BadCheck("Sinv5"), Whole("Unti1")}, {"Unti1"}, 1},
        ClientBytesCase{"LoneEndMark", {"\r", "\r"}, {}, 2},
        ClientBytesCase{"PartialFrameWaits", {Whole("Sinv5").substr(0, 5)}, {}, 0},
        ClientBytesCase{"LongNoiseDropped", {std::string(2000, 'A'), Whole("?Sync")}, {"?Sync"}, 1},
        ClientBytesCase{"CheckBytesSplit",
                        {Whole("Sinv4.6").substr(0, 8), Whole("Sinv4.6").substr(8)},
                        {"Sinv4.6"},
                        0}),
    [](const auto& info) { return info.param.name; });

TEST(HubCore, TwoClientsBytesInterleavedStillReachTheLineAsWholeFrames) {
  HubCore hub;
  const int a = hub.AddClient("a", false, OutputOverflow::kDisconnect);
  const int b = hub.AddClient("b", false, OutputOverflow::kDisconnect);
  const std::string fromA = Whole("Sinv12.5");
  const std::string fromB = Whole("Gasi3");
  // The bytes of the two clients alternate one at a time, so each client's partial frame must be
  // kept apart.
  for (std::size_t i = 0; i < std::max(fromA.size(), fromB.size()); ++i) {
    if (i < fromA.size()) hub.FromClient(a, Bytes(fromA.substr(i, 1)));
    if (i < fromB.size()) hub.FromClient(b, Bytes(fromB.substr(i, 1)));
  }
  auto now = kStart;
  // Gasi3 is complete first, yet Sinv12.5 leaves first: the expected order follows client turns,
  // starting with a, not completion time.
  EXPECT_EQ(DrainLine(hub, now), (std::vector<std::string>{"Sinv12.5", "Gasi3"}));
}

// ---- Paced and fair.
TEST(HubCore, OneFramePerPace) {
  HubCore hub;
  const int id = hub.AddClient("a", false, OutputOverflow::kDisconnect);
  hub.FromClient(id, Bytes(Whole("Gasi1") + Whole("Gasi2") + Whole("Gasi3")));
  // The timings imply a pace of 100 ms, counted from the last send. At 99 ms one millisecond is
  // left; the third frame leaves at 230 ms because the previous one left at 100 ms.
  ASSERT_TRUE(hub.NextForLine(kStart));
  EXPECT_FALSE(hub.NextForLine(kStart + 99ms));
  EXPECT_EQ(hub.NextDue(kStart + 99ms), HubCore::Clock::duration(1ms));
  ASSERT_TRUE(hub.NextForLine(kStart + 100ms));
  EXPECT_FALSE(hub.NextForLine(kStart + 150ms));
  const std::optional<Frame> third = hub.NextForLine(kStart + 230ms);
  ASSERT_TRUE(third);
  EXPECT_EQ(TextOf(*third), "Gasi3");
  // The queue is empty now, so there is nothing due at all.
  EXPECT_FALSE(hub.NextDue(kStart + 400ms));
  EXPECT_FALSE(hub.NextForLine(kStart + 400ms));
}

// The number of flooding clients and how many frames each one sends at once.
struct FairnessCase {
  const char* name;
  int flooders;
  int floodFrames;
};

class HubFairness : public ::testing::TestWithParam<FairnessCase> {};

// A client's command waits at most one turn of each other client, however much they send.
TEST_P(HubFairness, AQuietClientWaitsAtMostOneTurn) {
  const FairnessCase& row = GetParam();
  HubCore hub;
  std::vector<int> flooders;
  for (int i = 0; i < row.flooders; ++i) {
    flooders.push_back(
        hub.AddClient("flood" + std::to_string(i), false, OutputOverflow::kDisconnect));
  }
  const int quiet = hub.AddClient("quiet", false, OutputOverflow::kDisconnect);
  std::string flood;
  for (int i = 0; i < row.floodFrames; ++i) flood += Whole("Gasi1");
  for (int id : flooders) hub.FromClient(id, Bytes(flood));
  auto now = kStart;
  // A flooder's frame leaves first, so the quiet client arrives while the line is busy.
  ASSERT_TRUE(hub.NextForLine(now));  // the line is busy with a flooder's frame
  now += HubCore::kPace;
  hub.FromClient(quiet, Bytes(Whole("?Sync")));
  int turns = 0;
  for (;; now += HubCore::kPace) {
    const std::optional<Frame> frame = hub.NextForLine(now);
    ASSERT_TRUE(frame);
    ++turns;
    if (TextOf(*frame) == "?Sync") break;
  }
  // turns includes the quiet frame itself; with three flooders, at most four frames may go.
  EXPECT_LE(turns, row.flooders + 1);
  for (int id : flooders) {
    const auto& counters = hub.Counters(id);
    // Each queue keeps at most kQueueLimit frames and counts the rest as dropped. With a limit of
    // 64, 1000 frames drop 936, and 64 frames drop none.
    const long long kept = std::min<long long>(row.floodFrames, HubCore::kQueueLimit);
    EXPECT_EQ(counters.droppedFrames, row.floodFrames - kept);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, HubFairness,
                         ::testing::Values(FairnessCase{"OneFlooder", 1, 1000},
                                           FairnessCase{"ThreeFlooders", 3, 1000},
                                           FairnessCase{"WithinBound", 2, 64}),
                         [](const auto& info) { return info.param.name; });

TEST(HubCore, QueueOverflowIsCountedAndSaidOnce) {
  HubCore hub;
  const int id = hub.AddClient("10.0.0.7:4242", false, OutputOverflow::kDisconnect);
  for (int i = 0; i < 200; ++i) hub.FromClient(id, Bytes(Whole("Gasi1")));
  // 200 frames in: 64 are kept and 136 dropped, yet the overflow is reported in a single message
  // naming the client.
  EXPECT_EQ(hub.Queued(id), HubCore::kQueueLimit);
  EXPECT_EQ(hub.Counters(id).droppedFrames, 200 - 64);
  const std::vector<std::string> messages = hub.TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("10.0.0.7:4242"), std::string::npos);
}

// ---- Read-only clients.
class HubReadOnly : public ::testing::TestWithParam<std::string> {};

TEST_P(HubReadOnly, ChangeCommandsGetTheInstrumentsRefusalAlone) {
  HubCore hub;
  // A read-only client next to a writable one, to show that the refusal reaches only the sender.
  const int watcher = hub.AddClient("watcher", true, OutputOverflow::kDisconnect);
  const int other = hub.AddClient("other", false, OutputOverflow::kDisconnect);
  hub.FromClient(watcher, Bytes(Whole(GetParam())));
  auto now = kStart;
  EXPECT_TRUE(DrainLine(hub, now).empty());
  // The refusal is the whole frame "Uerr1", sent back in place of the command.
  EXPECT_EQ(TakeOutput(hub, watcher), Whole("Uerr1"));
  EXPECT_EQ(TakeOutput(hub, other), "");
  EXPECT_EQ(hub.Counters(watcher).refusedChanges, 1);
  const std::vector<std::string> messages = hub.TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("watcher"), std::string::npos);
}

// Every text in this list is refused, while the two '?' queries below pass.
INSTANTIATE_TEST_SUITE_P(EveryChangeAndNonQuery, HubReadOnly,
                         ::testing::Values("Fscl25.5", "Sinv12.5", "Vlvi1", "Xwrd4321", "Gasi3",
                                           "Unti1", "Outi1", "Sini1", "Zero", "Flow1"));

class HubReadOnlyQuery : public ::testing::TestWithParam<std::string> {};

TEST_P(HubReadOnlyQuery, QueriesPass) {
  HubCore hub;
  const int watcher = hub.AddClient("watcher", true, OutputOverflow::kDisconnect);
  hub.FromClient(watcher, Bytes(Whole(GetParam())));
  auto now = kStart;
  EXPECT_EQ(DrainLine(hub, now), std::vector<std::string>{GetParam()});
  EXPECT_EQ(TakeOutput(hub, watcher), "");
  EXPECT_EQ(hub.Counters(watcher).refusedChanges, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryQuery, HubReadOnlyQuery, ::testing::Values("?Sync", "?Ffs"));

// ---- Fan-out.
TEST(HubCore, EveryInstrumentFrameReachesEveryClientWholeAndInOrder) {
  HubCore hub;
  std::vector<int> clients;
  for (int i = 0; i < 3; ++i) {
    clients.push_back(hub.AddClient("c" + std::to_string(i), false, OutputOverflow::kDisconnect));
  }
  std::string expected;
  for (int i = 0; i < 20; ++i) {
    // Instrument frames go to every client; the expected stream is their plain concatenation.
    const Frame frame = Command("Flow" + std::to_string(i));
    hub.FromInstrument(frame);
    expected += AsText(frame);
    // The second client takes its output in odd pieces as it goes.
    if (const auto piece = hub.Output(clients[1]); piece.size() > 3) hub.Consumed(clients[1], 3);
  }
  // The clients that did not read during the loop still get every byte, whole and in order.
  EXPECT_EQ(TakeOutput(hub, clients[0]), expected);
  EXPECT_EQ(TakeOutput(hub, clients[2]), expected);
  EXPECT_EQ(hub.Counters(clients[0]).framesOut, 20);
  EXPECT_EQ(hub.PendingOutput(clients[2]), 0u);
}

TEST(HubCore, AClientThatStopsReadingOverTcpIsDisconnectedOnceOthersUnharmed) {
  HubCore hub;
  const int stalled = hub.AddClient("stalled", false, OutputOverflow::kDisconnect);
  const int reader = hub.AddClient("reader", false, OutputOverflow::kDisconnect);
  const Frame frame = Command("Flow12.34");
  // kOutputLimit divided by the frame size fills the stalled client's output; the ten extra frames
  // push it past the limit.
  const std::size_t frames = HubCore::kOutputLimit / frame.size() + 10;
  std::size_t received = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    hub.FromInstrument(frame);
    // The reader drains after every frame, so its own output never grows near the limit.
    received += TakeOutput(hub, reader).size();
  }
  EXPECT_EQ(received, frames * frame.size());
  // The stalled client is reported once, with one message, and its pending output is released.
  EXPECT_EQ(hub.TakeDisconnects(), std::vector<int>{stalled});
  EXPECT_EQ(hub.TakeMessages().size(), 1u);
  EXPECT_EQ(hub.PendingOutput(stalled), 0u);
  // A later frame causes no second report for the client already dropped.
  hub.FromInstrument(frame);
  EXPECT_TRUE(hub.TakeDisconnects().empty());
  EXPECT_TRUE(hub.TakeMessages().empty());
}

TEST(HubCore, ACommPortNobodyReadsLosesItsOldestOutputKeepingFramesWhole) {
  HubCore hub;
  // A drop-oldest client, whose overflow loses its oldest output instead of its connection.
  const int port = hub.AddClient("Comm Port 5", false, OutputOverflow::kDropOldest);
  // Part of the first frame is already on its way: it must stay whole.
  hub.FromInstrument(Command("Flow0"));
  // Two bytes of Flow0 count as already sent, so the rest of that frame must survive any dropping.
  hub.Consumed(port, 2);
  std::size_t sent = 0;
  for (; sent < 10000; ++sent) hub.FromInstrument(Command("Flow" + std::to_string(sent + 1)));
  EXPECT_LE(hub.PendingOutput(port), HubCore::kOutputLimit);
  EXPECT_GT(hub.Counters(port).droppedOutFrames, 0);
  EXPECT_EQ(hub.TakeMessages().size(), 1u);
  EXPECT_TRUE(hub.TakeDisconnects().empty());
  const std::string out = TakeOutput(hub, port);
  // The untaken tail of Flow0, which has to come out first.
  const std::string first = Whole("Flow0").substr(2);
  ASSERT_EQ(out.substr(0, first.size()), first);
  // What follows is whole frames, the newest last.
  protocol::FrameDecoder decoder;
  // What follows must decode as frames whose checks all hold.
  decoder.Feed(Bytes(out.substr(first.size())));
  Frame frame;
  std::string last;
  while (decoder.Next(frame)) {
    ASSERT_TRUE(protocol::FrameCheckHolds(frame));
    last = TextOf(frame);
  }
  // The loop's last frame was Flow10000, so the newest frame was kept.
  EXPECT_EQ(last, "Flow" + std::to_string(sent));
}

TEST(HubCore, ARemovedClientsQueueNeverReachesTheLine) {
  HubCore hub;
  const int a = hub.AddClient("a", false, OutputOverflow::kDisconnect);
  // One whole frame is queued and a partial frame is buffered when the client goes.
  hub.FromClient(a, Bytes(Whole("Gasi1") + Whole("Sinv").substr(0, 3)));
  hub.RemoveClient(a);
  auto now = kStart;
  EXPECT_TRUE(DrainLine(hub, now).empty());
  EXPECT_EQ(hub.ClientCount(), 0u);
}

}  // namespace
}  // namespace vevedo::cli
