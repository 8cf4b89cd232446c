/*
 * Checks ReadingFeed, which takes parsed replies through OnReply and keeps the instrument's state.
 * Only a Flow reply with a finite number passes a Reading to every listener added with Listen, in
 * the order they were added, together with the state it came from. The feed's clock is fixed so
 * that time stamps compare. Rows are compared through CsvRow with elapsed seconds zeroed.
 */
#include "record/reading_feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/frame_crc.h"
#include "protocol/reply.h"

namespace vevedo::record {
namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

// Fixed time given to the feed as its clock, so every reading carries the same stamp.
const system_clock::time_point kStamp = system_clock::time_point(milliseconds(1797114023045LL));

// The replies as a link hands them on: each parsed from a well-formed frame.
void Feed(ReadingFeed& feed, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    const protocol::Frame frame = protocol::BuildFrame(text);
    const std::optional<protocol::Reply> reply = protocol::ParseReply(frame);
    // A failed ASSERT here ends only Feed; the test then fails its row comparisons.
    ASSERT_TRUE(reply && reply->checkValid) << text;
    feed.OnReply(*reply);
  }
}

struct FeedCase {
  const char* label;
  std::vector<std::string> replies;
  std::vector<std::string> rows;  // CsvRow of each reading, elapsed seconds set to 0
};

// Each row feeds its replies to two listeners, which must both see the same readings.
class ReadingFeedTable : public testing::TestWithParam<FeedCase> {};

TEST_P(ReadingFeedTable, EveryValidFlowIsOneReadingForEachListener) {
  ReadingFeed feed([] { return kStamp; });
  std::vector<std::string> first;
  std::vector<std::string> second;
  // The state passed along already holds the flow of the reading it came with.
  feed.Listen([&](const Reading& reading, const protocol::InstrumentState& state) {
    Reading r = reading;
    // The injected clock does not pin elapsed seconds (the last test only bounds them), so they
    // are zeroed to make rows comparable.
    r.elapsedSeconds = 0;
    first.push_back(CsvRow(r));
    EXPECT_EQ(state.flow, reading.flow);
  });
  feed.Listen([&](const Reading& reading, const protocol::InstrumentState&) {
    Reading r = reading;
    r.elapsedSeconds = 0;
    second.push_back(CsvRow(r));
  });
  Feed(feed, GetParam().replies);
  EXPECT_EQ(first, GetParam().rows);
  EXPECT_EQ(second, GetParam().rows);
}

// Prefix of every expected row: the fixed stamp and elapsed seconds zeroed.
const char kAt[] = "2026-12-12T22:20:23.045Z,0.000,";

// Replies other than Flow only update the state. Flowabc reads as 0 and still counts. Flow1e999
// overflows and is dropped, so only Flow5 yields a row. Unti1 names scc/s, and a meter keeps its
// unit but drops set point and valve.
INSTANTIATE_TEST_SUITE_P(
    ReadingFeed, ReadingFeedTable,
    testing::Values(
        FeedCase{"NothingButFlow",
                 {"Flow12.5", "Flow13"},
                 {kAt + std::string("12.5,,,,"), kAt + std::string("13,,,,")}},
        FeedCase{"ControllerWithEverythingReported",
                 {"Gasm3", "Gasn0Air", "Gasn1Nitrogen", "Gasi2", "Unti17", "Type0", "Sinv25",
                  "Vlvi1", "Flow24.75"},
                 {kAt + std::string("24.75,sl/m,Nitrogen,25,Automatic")}},
        FeedCase{"MeterHasNoSetPointOrValve",
                 {"Type1", "Sinv25", "Vlvi1", "Unti1", "Flow3"},
                 {kAt + std::string("3,scc/s,,,")}},
        FeedCase{"OtherRepliesAreNoReadings", {"Fscl100", "Sinv20", "Idsn123", "Uerr1"}, {}},
        // As the main window shows it: a value text without a number reads as 0.
        FeedCase{"AFlowWithoutANumberReadsAsZero", {"Flowabc"}, {kAt + std::string("0,,,,")}},
        // One that overflows cannot be shown, and is no reading either.
        FeedCase{
            "AnOverflowingFlowIsNoReading", {"Flow1e999", "Flow5"}, {kAt + std::string("5,,,,")}}),
    [](const testing::TestParamInfo<FeedCase>& info) { return std::string(info.param.label); });

// Elapsed time starts at zero or above, never goes back between readings, and stays well under a
// minute for two immediate replies.
TEST(ReadingFeed, ElapsedSecondsRunOnFromTheFeedsStart) {
  ReadingFeed feed([] { return kStamp; });
  std::vector<double> elapsed;
  feed.Listen([&](const Reading& reading, const protocol::InstrumentState&) {
    elapsed.push_back(reading.elapsedSeconds);
  });
  Feed(feed, {"Flow1", "Flow2"});
  ASSERT_EQ(elapsed.size(), 2U);
  EXPECT_GE(elapsed[0], 0);
  EXPECT_GE(elapsed[1], elapsed[0]);
  EXPECT_LT(elapsed[1], 60);
}

}  // namespace
}  // namespace vevedo::record
