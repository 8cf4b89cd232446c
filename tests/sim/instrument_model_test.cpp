/*
 * Checks InstrumentModel, a simulated flow meter or controller run on its own clock. Command
 * frames go in through Receive, and AdvanceTo returns every byte the instrument sends up to a
 * given time, including unasked Flow readings at a set rate. The shared reply_frames helpers split
 * that output into name, value and check result. The fixture rebuilds the model whenever the
 * options change. Tests cover the "?Sync" configuration dump, setting commands and their refusals,
 * frame handling amid noise, the flow dynamics, the same output for the same seed, and the
 * injected faults.
 */
#include "sim/instrument_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "protocol/frame_crc.h"
#include "protocol/leading_number.h"
#include "tests/sim/reply_frames.h"

namespace vevedo::sim {
namespace {

using testing::GoodReplies;
using testing::Reply;
using testing::SplitReplies;
using NameValue = std::pair<std::string, std::string>;

// Noise is at most 0.1 % of full scale either way; the fresh instrument's offset is 0.5.
constexpr double kNoiseBound = 0.001 * InstrumentModel::kDefaultFullScale;

// Drops the check result, so callers that care check it separately.
std::vector<NameValue> NamesAndValues(const std::vector<Reply>& replies) {
  std::vector<NameValue> result;
  for (const Reply& reply : replies) result.emplace_back(reply.name, reply.value);
  return result;
}

// Keeps only Flow replies that pass their check and reads the number at the front of each value.
std::vector<double> FlowValues(std::span<const std::uint8_t> output) {
  std::vector<double> values;
  for (const Reply& reply : GoodReplies(output, "Flow")) {
    values.push_back(protocol::LeadingNumber(reply.value));
  }
  return values;
}

// An empty list gives NaN, so any comparison against it fails instead of dividing by zero.
double Mean(const std::vector<double>& values) {
  double sum = 0.0;
  for (double v : values) sum += v;
  return values.empty() ? std::numeric_limits<double>::quiet_NaN() : sum / values.size();
}

class InstrumentModelTest : public ::testing::Test {
 protected:
  // Sends one command frame at the present time and returns every reply it produced.
  std::vector<Reply> Send(std::string_view text) {
    model.Receive(protocol::BuildFrame(text));
    // Advancing to the present time collects the answers to the frame without letting any reading
    // interval pass.
    return SplitReplies(model.AdvanceTo(model.Now()));
  }

  // Advances relative to the model's present time, so calls add up: two RunFor(1.0) calls reach 2
  // s.
  std::vector<std::uint8_t> RunFor(double seconds) {
    return model.AdvanceTo(model.Now() + seconds);
  }

  // The value the instrument reports for `name` in its answer to "?Sync".
  std::string Reported(std::string_view name) {
    // Returns the first reply under that name that passes its check. "<missing>" makes an absent
    // field fail visibly.
    for (const Reply& reply : Send("?Sync")) {
      if (reply.checkOk && reply.name == name) return reply.value;
    }
    return "<missing>";
  }

  // Rebuilds the model from a copy of the options, which starts its clock and settings afresh.
  void Restart(const SimOptions& newOptions) {
    options = newOptions;
    model = InstrumentModel(options);
  }

  SimOptions options;
  // Built from options, so options must stay declared first to be initialised before the model
  // reads it.
  InstrumentModel model{options};
};

// The dump order is Idsn, Vers, Type and Gasm, then one Gasn per gas table entry, then the nine
// settings. Gas entry k therefore sits at index 4 + k, so index 9 is gas 5 and index 11 is gas 7.
TEST_F(InstrumentModelTest, SyncAnswersTheWholeConfigurationAsCheckedFrames) {
  options.serialNumber = "SIM0000099990001";
  Restart(options);
  const std::vector<Reply> replies = Send("?Sync");

  std::vector<std::string> names;
  for (const Reply& reply : replies) {
    EXPECT_TRUE(reply.checkOk) << reply.name << reply.value;
    EXPECT_FALSE(reply.value.empty()) << reply.name;
    names.push_back(reply.name);
  }
  std::vector<std::string> expected = {"Idsn", "Vers", "Type", "Gasm"};
  expected.insert(expected.end(), InstrumentModel::GasNames().size(), "Gasn");
  for (const char* name :
       {"Gasi", "Unti", "Outi", "Fscl", "Fsmx", "Sini", "Sinv", "Vlvi", "Xwrd"}) {
    expected.emplace_back(name);
  }
  EXPECT_EQ(names, expected);

  const auto values = NamesAndValues(replies);
  EXPECT_EQ(values[0], NameValue("Idsn", "SIM0000099990001"));
  EXPECT_EQ(values[1], NameValue("Vers", "02.31"));
  EXPECT_EQ(values[2], NameValue("Type", "0"));
  EXPECT_EQ(values[4], NameValue("Gasn", "0Nitrogen"));
  EXPECT_EQ(values[9], NameValue("Gasn", "5Air"));
  EXPECT_EQ(values[11], NameValue("Gasn", "7Methane"));
  EXPECT_EQ(values.back(), NameValue("Xwrd", "1234"));
}

// onCommand is told the text of each frame that passes its check, in arrival order. The damaged
// Unti5 is neither told nor applied, so Unti keeps its default of 1.
TEST_F(InstrumentModelTest, TellsOfEveryCommandThatPassesItsCheck) {
  std::vector<std::string> told;
  model.onCommand = [&](std::string_view text) { told.emplace_back(text); };
  std::vector<std::uint8_t> bytes = protocol::BuildFrame("Gasi2");
  std::vector<std::uint8_t> damaged = protocol::BuildFrame("Unti5");
  damaged[1] ^= 0x01;  // fails its check: never acted on, never told
  bytes.insert(bytes.end(), damaged.begin(), damaged.end());
  const std::vector<std::uint8_t> sync = protocol::BuildFrame("?Sync");
  bytes.insert(bytes.end(), sync.begin(), sync.end());
  model.Receive(bytes);
  EXPECT_EQ(told, (std::vector<std::string>{"Gasi2", "?Sync"}));
  EXPECT_EQ(Reported("Unti"), "1");
  EXPECT_EQ(Reported("Gasi"), "2");
}

// Each Gasn value is its index digit followed by the name. The single digit limits the table to
// ten entries.
TEST_F(InstrumentModelTest, SyncNumbersTheGasTableFromZeroWithAtMostTenEntries) {
  int expectedDigit = 0;
  for (const Reply& reply : Send("?Sync")) {
    if (reply.name != "Gasn") continue;
    ASSERT_EQ(reply.value.front(), static_cast<char>('0' + expectedDigit));
    EXPECT_EQ(reply.value.substr(1), InstrumentModel::GasNames()[expectedDigit]);
    ++expectedDigit;
  }
  EXPECT_GE(expectedDigit, 1);
  EXPECT_LE(expectedDigit, 10);
}

// With default options Type reads 0; a meter reads 1. The password comes from the options.
TEST_F(InstrumentModelTest, SyncReportsMeterKindAndOptionPassword) {
  options.kind = InstrumentKind::kMeter;
  options.password = "9876";
  Restart(options);
  EXPECT_EQ(Reported("Type"), "1");
  EXPECT_EQ(Reported("Xwrd"), "9876");
}

// Numbers come back with two decimals. Fsmx reads 200.00, the same ceiling that Fscl250 is clamped
// to below.
TEST_F(InstrumentModelTest, SyncReportsValuesChangedByCommands) {
  Send("Gasi3");
  Send("Unti7");
  Send("Outi2");
  Send("Sini4");
  Send("Vlvi2");
  Send("Fscl150");
  Send("Sinv60.5");
  Send("Xwrd5555");
  EXPECT_EQ(Reported("Gasi"), "3");
  EXPECT_EQ(Reported("Unti"), "7");
  EXPECT_EQ(Reported("Outi"), "2");
  EXPECT_EQ(Reported("Sini"), "4");
  EXPECT_EQ(Reported("Vlvi"), "2");
  EXPECT_EQ(Reported("Fscl"), "150.00");
  EXPECT_EQ(Reported("Fsmx"), "200.00");
  EXPECT_EQ(Reported("Sinv"), "60.50");
  EXPECT_EQ(Reported("Xwrd"), "5555");
}

// One setting command with its expected replies. An empty held name skips the "?Sync" check, as
// for Zero, which has no field there.
struct ChangeCase {
  std::string command;
  std::vector<NameValue> replies;
  // What "?Sync" reports afterwards under this name (the old value after a refusal).
  NameValue held;
};

// Names each case by its command in test output.
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.command; }

class ChangeCommandTest : public InstrumentModelTest,
                          public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeCommandTest, RepliesWithTheValueNowHeld) {
  const ChangeCase& c = GetParam();
  const std::vector<Reply> replies = Send(c.command);
  // A refusal also arrives as a well-formed frame.
  for (const Reply& reply : replies) EXPECT_TRUE(reply.checkOk);
  EXPECT_EQ(NamesAndValues(replies), c.replies);
  if (!c.held.first.empty()) {
    EXPECT_EQ(Reported(c.held.first), c.held.second);
  }
}

// The only reply a refused command gets. The held value then stays at its default: Gasi 1, Unti 1,
// Outi 1, Sini 1, Vlvi 1, Fscl 100.00, Sinv 25.00, Xwrd 1234.
const NameValue kRefused{"Uerr", "1"};

// The index commands take plain whole numbers: Gasi up to 8 (0 and 9 refused), Unti up to 30, Outi
// up to 3, Sini up to 5, and Vlvi from 1 to 3. Empty, fractional, signed, lettered or overlong
// values are refused.
INSTANTIATE_TEST_SUITE_P(Positions, ChangeCommandTest,
                         ::testing::Values(ChangeCase{"Gasi3", {{"Gasi", "3"}}, {"Gasi", "3"}},
                                           ChangeCase{"Gasi8", {{"Gasi", "8"}}, {"Gasi", "8"}},
                                           ChangeCase{"Gasi9", {kRefused}, {"Gasi", "1"}},
                                           ChangeCase{"Gasi0", {kRefused}, {"Gasi", "1"}},
                                           ChangeCase{"Gasi", {kRefused}, {"Gasi", "1"}},
                                           ChangeCase{"Gasi2.5", {kRefused}, {"Gasi", "1"}},
                                           ChangeCase{"Gasi-2", {kRefused}, {"Gasi", "1"}},
                                           ChangeCase{"Gasiabc", {kRefused}, {"Gasi", "1"}},
                                           ChangeCase{"Gasi99999999999", {kRefused}, {"Gasi", "1"}},
                                           ChangeCase{"Unti30", {{"Unti", "30"}}, {"Unti", "30"}},
                                           ChangeCase{"Unti31", {kRefused}, {"Unti", "1"}},
                                           ChangeCase{"Outi3", {{"Outi", "3"}}, {"Outi", "3"}},
                                           ChangeCase{"Outi4", {kRefused}, {"Outi", "1"}},
                                           ChangeCase{"Sini5", {{"Sini", "5"}}, {"Sini", "5"}},
                                           ChangeCase{"Sini6", {kRefused}, {"Sini", "1"}},
                                           ChangeCase{"Vlvi3", {{"Vlvi", "3"}}, {"Vlvi", "3"}},
                                           ChangeCase{"Vlvi4", {kRefused}, {"Vlvi", "1"}},
                                           ChangeCase{"Vlvi0", {kRefused}, {"Vlvi", "1"}}));

// Fscl clamps values above 200 instead of refusing them. A full scale below the setpoint of 25
// pulls the setpoint down and reports it too: Fscl20 gives Sinv 20.00. Zero or negative full
// scales are refused. Sinv clamps into 0 to full scale, so under the default of 100, Sinv150 gives
// 100.00 and Sinv-3 gives 0.00. Malformed numbers such as "." or "1.2.3" are refused.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ChangeCommandTest,
    ::testing::Values(ChangeCase{"Fscl50", {{"Fscl", "50.00"}}, {"Fscl", "50.00"}},
                      ChangeCase{"Fscl150.5", {{"Fscl", "150.50"}}, {"Fscl", "150.50"}},
                      ChangeCase{"Fscl.5", {{"Fscl", "0.50"}, {"Sinv", "0.50"}}, {"Sinv", "0.50"}},
                      ChangeCase{"Fscl250", {{"Fscl", "200.00"}}, {"Fscl", "200.00"}},
                      ChangeCase{
                          "Fscl20", {{"Fscl", "20.00"}, {"Sinv", "20.00"}}, {"Sinv", "20.00"}},
                      ChangeCase{"Fscl", {kRefused}, {"Fscl", "100.00"}},
                      ChangeCase{"Fsclabc", {kRefused}, {"Fscl", "100.00"}},
                      ChangeCase{"Fscl12x", {kRefused}, {"Fscl", "100.00"}},
                      ChangeCase{"Fscl0", {kRefused}, {"Fscl", "100.00"}},
                      ChangeCase{"Fscl-5", {kRefused}, {"Fscl", "100.00"}},
                      ChangeCase{"Sinv40", {{"Sinv", "40.00"}}, {"Sinv", "40.00"}},
                      ChangeCase{"Sinv40.25", {{"Sinv", "40.25"}}, {"Sinv", "40.25"}},
                      ChangeCase{"Sinv150", {{"Sinv", "100.00"}}, {"Sinv", "100.00"}},
                      ChangeCase{"Sinv-3", {{"Sinv", "0.00"}}, {"Sinv", "0.00"}},
                      ChangeCase{"Sinv", {kRefused}, {"Sinv", "25.00"}},
                      ChangeCase{"Sinv.", {kRefused}, {"Sinv", "25.00"}},
                      ChangeCase{"Sinv1.2.3", {kRefused}, {"Sinv", "25.00"}},
                      ChangeCase{"Sinvfull", {kRefused}, {"Sinv", "25.00"}}));

// Passwords of four or more digits are taken as text, keeping leading zeros, so "0000" stays
// "0000". Zero answers "1".
INSTANTIATE_TEST_SUITE_P(
    PasswordAndZero, ChangeCommandTest,
    ::testing::Values(ChangeCase{"Xwrd4321", {{"Xwrd", "4321"}}, {"Xwrd", "4321"}},
                      ChangeCase{"Xwrd0000", {{"Xwrd", "0000"}}, {"Xwrd", "0000"}},
                      ChangeCase{"Xwrd123456", {{"Xwrd", "123456"}}, {"Xwrd", "123456"}},
                      ChangeCase{"Xwrd123", {kRefused}, {"Xwrd", "1234"}},
                      ChangeCase{"Xwrd12a4", {kRefused}, {"Xwrd", "1234"}},
                      ChangeCase{"Xwrd", {kRefused}, {"Xwrd", "1234"}},
                      ChangeCase{"Zero", {{"Zero", "1"}}, {}}));

TEST_F(InstrumentModelTest, SetPointIsClampedToAFullScaleSetLater) {
  Send("Fscl50");
  // The setpoint clamps to the present full scale of 50, not the default of 100.
  EXPECT_EQ(NamesAndValues(Send("Sinv75")), (std::vector<NameValue>{{"Sinv", "50.00"}}));
}

TEST_F(InstrumentModelTest, SetPointLimitRefusesWhatLiesAboveIt) {
  SimOptions limited;
  limited.setpointLimit = 40;
  Restart(limited);
  EXPECT_EQ(NamesAndValues(Send("Sinv40")), (std::vector<NameValue>{{"Sinv", "40.00"}}));
  EXPECT_EQ(NamesAndValues(Send("Sinv40.01")), (std::vector<NameValue>{kRefused}));
  EXPECT_EQ(Reported("Sinv"), "40.00");
  EXPECT_EQ(NamesAndValues(Send("Sinv12.5")), (std::vector<NameValue>{{"Sinv", "12.50"}}));
}

TEST_F(InstrumentModelTest, IgnoresFramesWithABadCheckValue) {
  std::vector<std::uint8_t> badCheck = protocol::BuildFrame("Gasi3");
  // Flips one bit near the end of the frame. The second frame alters a text byte but keeps the old
  // check value; both fail their check.
  badCheck[badCheck.size() - 2] ^= 0x01;
  std::vector<std::uint8_t> badText = protocol::BuildFrame("Gasi3");
  badText[4] = '4';
  model.Receive(badCheck);
  model.Receive(badText);
  // A failed frame gets no reply at all, not even a refusal.
  EXPECT_TRUE(model.AdvanceTo(model.Now()).empty());
  EXPECT_EQ(Reported("Gasi"), "1");
}

TEST_F(InstrumentModelTest, IgnoresUnknownCommandsAndOtherLetterCase) {
  // Command names are matched with their exact letter case. Unknown names, and frames too short to
  // hold a name, get no reply rather than Uerr.
  for (const char* text : {"gasi3", "GASI3", "?sync", "Flow12.5", "?Ffs", "Rate5", "Gas", "?"}) {
    EXPECT_TRUE(Send(text).empty()) << text;
  }
  EXPECT_EQ(Reported("Gasi"), "1");
}

TEST_F(InstrumentModelTest, AcceptsACommandFrameInSinglePieces) {
  const std::vector<std::uint8_t> frame = protocol::BuildFrame("Outi2");
  // A frame arriving one byte per Receive call is still assembled and answered.
  for (std::uint8_t byte : frame) model.Receive(std::span(&byte, 1));
  EXPECT_EQ(NamesAndValues(SplitReplies(model.AdvanceTo(model.Now()))),
            (std::vector<NameValue>{{"Outi", "2"}}));
}

TEST_F(InstrumentModelTest, AnswersFramesInArrivalOrderAfterNoise) {
  // The end mark closes the long noise run. The two frames after it are each answered, in arrival
  // order.
  std::vector<std::uint8_t> bytes(1000, 'x');  // a long run with no end mark
  bytes.push_back(protocol::kEndOfFrame);
  for (const char* text : {"Unti4", "Outi3"}) {
    const std::vector<std::uint8_t> frame = protocol::BuildFrame(text);
    bytes.insert(bytes.end(), frame.begin(), frame.end());
  }
  model.Receive(bytes);
  EXPECT_EQ(NamesAndValues(SplitReplies(model.AdvanceTo(model.Now()))),
            (std::vector<NameValue>{{"Unti", "4"}, {"Outi", "3"}}));
}

TEST_F(InstrumentModelTest, LineNoiseNeverUpsetsIt) {
  SimRandom dice(99);
  std::vector<std::uint8_t> noise(100000);
  for (std::uint8_t& byte : noise) byte = static_cast<std::uint8_t>(dice.Between(0, 255));
  // Feeds 100000 random bytes in 997-byte pieces, with 10 ms passing between pieces.
  for (std::size_t at = 0; at < noise.size(); at += 997) {
    model.Receive(std::span(noise).subspan(at, std::min<std::size_t>(997, noise.size() - at)));
    RunFor(0.01);
  }
  // A final end mark closes any partial frame left by the noise, so the later "?Sync" is read on
  // its own.
  model.Receive(std::vector<std::uint8_t>{protocol::kEndOfFrame});
  EXPECT_EQ(Reported("Idsn"), options.serialNumber);
  EXPECT_EQ(Reported("Vers"), "02.31");
}

struct RateCase {
  double requested;
  int perSecond;
};

class FlowPacingTest : public InstrumentModelTest,
                       public ::testing::WithParamInterface<RateCase> {};

// Readings come without being asked, each a plain decimal with two places such as "25.00". Asking
// for 500 Hz gives 60 readings a second, so the rate is capped.
TEST_P(FlowPacingTest, SendsFlowReadingsAtTheRateUnasked) {
  options.flowRateHz = GetParam().requested;
  Restart(options);
  const std::regex plainDecimal(R"(\d+\.\d\d)");
  for (int second = 0; second < 3; ++second) {
    const std::vector<Reply> replies = SplitReplies(RunFor(1.0));
    EXPECT_EQ(static_cast<int>(replies.size()), GetParam().perSecond);
    for (const Reply& reply : replies) {
      EXPECT_TRUE(reply.checkOk);
      EXPECT_EQ(reply.name, "Flow");
      EXPECT_TRUE(std::regex_match(reply.value, plainDecimal)) << reply.value;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, FlowPacingTest,
                         ::testing::Values(RateCase{10.0, 10}, RateCase{25.0, 25}, RateCase{1.0, 1},
                                           RateCase{500.0, 60}));

TEST_F(InstrumentModelTest, FlowRateChangeTakesEffectFromNow) {
  RunFor(0.55);
  // The next reading is scheduled from now: 0.55 + 1/4 = 0.8 s. The second from 0.55 to 1.55 then
  // holds readings at 0.8, 1.05, 1.3 and 1.55. SetFlowRate returns the rate actually used, clamped
  // to kMaxFlowRateHz.
  EXPECT_DOUBLE_EQ(model.SetFlowRate(4.0), 4.0);
  EXPECT_DOUBLE_EQ(model.NextEventTime(), 0.8);
  EXPECT_EQ(GoodReplies(RunFor(1.0), "Flow").size(), 4u);
  EXPECT_DOUBLE_EQ(model.SetFlowRate(1000.0), InstrumentModel::kMaxFlowRateHz);
}

// After Zero and one second at the default setpoint of 25, a step to 80 is followed with a 0.5 s
// time constant. Reading 4 is 0.5 s after the step: 80 − 55·e^−1 ≈ 59.77. The first 15 readings
// must each rise, as the climb there outpaces the noise.
TEST_F(InstrumentModelTest, ControllerFlowFollowsSetPointWithFirstOrderLag) {
  Send("Zero");
  RunFor(1.0);
  Send("Sinv80");
  const std::vector<double> flows = FlowValues(RunFor(3.0));
  ASSERT_EQ(flows.size(), 30u);
  const auto expected = [](double t) { return 80.0 - 55.0 * std::exp(-t / 0.5); };
  EXPECT_NEAR(flows[4], expected(0.5), kNoiseBound + 0.01);
  EXPECT_NEAR(flows[9], expected(1.0), kNoiseBound + 0.01);
  EXPECT_NEAR(flows.back(), expected(3.0), kNoiseBound + 0.01);
  for (std::size_t i = 1; i < 15; ++i) EXPECT_GT(flows[i], flows[i - 1]) << i;
}

// With the valve closed, the flow settles at the offset alone. After Zero the readings are
// expected at or above zero and within the noise.
TEST_F(InstrumentModelTest, ClosedValveGivesNoFlowAndZeroClearsTheOffset) {
  Send("Vlvi2");
  const std::vector<double> closed = FlowValues(RunFor(6.0));
  const std::vector<double> settled(closed.end() - 10, closed.end());
  for (double flow : settled) {
    EXPECT_NEAR(flow, InstrumentModel::kInitialOffset, kNoiseBound + 0.01);
  }
  Send("Zero");
  for (double flow : FlowValues(RunFor(1.0))) {
    EXPECT_GE(flow, 0.0);
    EXPECT_LE(flow, kNoiseBound + 0.01);
  }
}

TEST_F(InstrumentModelTest, ZeroRemovesTheOffsetFromReadings) {
  // The first second is skipped, so the mean covers 20 readings at the default setpoint of 25.
  RunFor(1.0);
  const double before = Mean(FlowValues(RunFor(2.0)));
  EXPECT_EQ(NamesAndValues(Send("Zero")), (std::vector<NameValue>{{"Zero", "1"}}));
  const double after = Mean(FlowValues(RunFor(2.0)));
  EXPECT_NEAR(before, 25.0 + InstrumentModel::kInitialOffset, 0.05);
  EXPECT_NEAR(after, 25.0, 0.05);
}

// Vlvi3 drives the flow to full scale, here 150, regardless of the setpoint. Vlvi1 returns it to
// 25. The tolerance is 0.0015 × 150 + 0.01 = 0.235.
TEST_F(InstrumentModelTest, PurgeGivesFullScaleFlowAndAutoReturnsToSetPoint) {
  Send("Zero");
  Send("Fscl150");
  Send("Vlvi3");
  EXPECT_NEAR(FlowValues(RunFor(5.0)).back(), 150.0, 0.0015 * 150.0 + 0.01);
  Send("Vlvi1");
  EXPECT_NEAR(FlowValues(RunFor(5.0)).back(), 25.0, 0.0015 * 150.0 + 0.01);
}

// A meter ignores valve and setpoint commands. Over 600 readings its flow wanders within 40 ± 3
// plus the offset and noise, and must move by more than 0.5 overall.
TEST_F(InstrumentModelTest, MeterFlowWandersWithinBoundsAndIgnoresTheValve) {
  options.kind = InstrumentKind::kMeter;
  Restart(options);
  Send("Vlvi3");
  Send("Sinv90");
  const std::vector<double> flows = FlowValues(RunFor(60.0));
  ASSERT_EQ(flows.size(), 600u);
  const auto [low, high] = std::minmax_element(flows.begin(), flows.end());
  EXPECT_GE(*low, 40.0 - 3.0 + InstrumentModel::kInitialOffset - kNoiseBound);
  EXPECT_LE(*high, 40.0 + 3.0 + InstrumentModel::kInitialOffset + kNoiseBound);
  EXPECT_GT(*high - *low, 0.5);
  // Slow: from one reading to the next it moves by far less than its whole swing.
  double step = 0.0;
  for (std::size_t i = 1; i < flows.size(); ++i) step += std::fabs(flows[i] - flows[i - 1]);
  EXPECT_LT(step / static_cast<double>(flows.size() - 1), 0.1 * (*high - *low));
}

TEST_F(InstrumentModelTest, SameSeedGivesTheSameBytesAndAnotherSeedOtherBytes) {
  options.faults.corruptFraction = 0.2;
  options.faults.garbageFraction = 0.2;
  // Each run builds a fresh model, so only the options decide the bytes, including the fault dice.
  const auto run = [](const SimOptions& o) {
    InstrumentModel m(o);
    std::vector<std::uint8_t> all = m.AdvanceTo(1.5);
    m.Receive(protocol::BuildFrame("?Sync"));
    const std::vector<std::uint8_t> more = m.AdvanceTo(3.0);
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  SimOptions other = options;
  other.seed = options.seed + 1;
  EXPECT_EQ(run(options), run(options));
  EXPECT_NE(run(options), run(other));
}

// 20 s gives 200 readings. About 60 are expected to be spoiled, with 30 to 90 allowed. The frame
// count itself stays 200, so corruption neither splits nor merges frames.
TEST_F(InstrumentModelTest, CorruptionSpoilsAFractionOfFramesWithoutSplittingThem) {
  options.faults.corruptFraction = 0.3;
  Restart(options);
  const std::vector<Reply> replies = SplitReplies(RunFor(20.0));
  ASSERT_EQ(replies.size(), 200u);
  const auto bad =
      std::count_if(replies.begin(), replies.end(), [](const Reply& r) { return !r.checkOk; });
  EXPECT_GE(bad, 30);
  EXPECT_LE(bad, 90);
}

TEST_F(InstrumentModelTest, FullCorruptionSpoilsEveryFrame) {
  options.faults.corruptFraction = 1.0;
  Restart(options);
  model.Receive(protocol::BuildFrame("?Sync"));
  const std::vector<Reply> replies = SplitReplies(RunFor(5.0));
  // 50 readings in 5 s, plus the "?Sync" dump: 13 fixed fields and one Gasn per gas.
  EXPECT_EQ(replies.size(), 50u + 13u + InstrumentModel::GasNames().size());
  for (const Reply& reply : replies) EXPECT_FALSE(reply.checkOk);
}

// About 100 of the 200 readings are expected, with 60 to 140 allowed. Every frame that is sent
// arrives intact.
TEST_F(InstrumentModelTest, DropLeavesOutAFractionOfFrames) {
  options.faults.dropFraction = 0.5;
  Restart(options);
  const std::vector<std::uint8_t> output = RunFor(20.0);
  const std::vector<Reply> replies = SplitReplies(output);
  EXPECT_GE(replies.size(), 60u);
  EXPECT_LE(replies.size(), 140u);
  for (const Reply& reply : replies) EXPECT_TRUE(reply.checkOk);
}

// clean is built from the fault-free options before Restart swaps in the noisy ones.
TEST_F(InstrumentModelTest, GarbageComesBetweenFramesAndLeavesThemWhole) {
  SimOptions noisy = options;
  noisy.faults.garbageFraction = 0.5;
  InstrumentModel clean(options);
  Restart(noisy);
  const std::vector<std::uint8_t> output = RunFor(20.0);
  const std::vector<Reply> replies = SplitReplies(output);
  const auto junk =
      std::count_if(replies.begin(), replies.end(), [](const Reply& r) { return !r.checkOk; });
  // Garbage appears as extra frames that fail their check, 50 to 150 of them around the 200
  // readings.
  EXPECT_GE(junk, 50);
  EXPECT_LE(junk, 150);
  // The noise has its own dice: the readings are the same as without it.
  EXPECT_EQ(FlowValues(output), FlowValues(clean.AdvanceTo(20.0)));
}

// The first reading is due at 0.1 s. Readings at 0.1 through 2.0 s (20 of them) are sent, then
// nothing. After hang-up no event is ever due, and commands get no answer.
TEST_F(InstrumentModelTest, HangsUpAfterTheGivenTimeAndStaysSilent) {
  options.faults.hangupAfterSeconds = 2.0;
  Restart(options);
  EXPECT_DOUBLE_EQ(model.NextEventTime(), 0.1);
  EXPECT_EQ(SplitReplies(model.AdvanceTo(5.0)).size(), 20u);
  EXPECT_TRUE(model.HungUp());
  EXPECT_TRUE(std::isinf(model.NextEventTime()));
  model.Receive(protocol::BuildFrame("?Sync"));
  EXPECT_TRUE(model.AdvanceTo(10.0).empty());
}

TEST_F(InstrumentModelTest, ClockNeverRunsBackwards) {
  RunFor(2.0);
  // Asking for an earlier time or NaN returns nothing and leaves Now at 2.0. Moving on to 2.5 then
  // gives the five readings at 2.1 to 2.5 s.
  EXPECT_TRUE(model.AdvanceTo(1.0).empty());
  EXPECT_TRUE(model.AdvanceTo(std::numeric_limits<double>::quiet_NaN()).empty());
  EXPECT_DOUBLE_EQ(model.Now(), 2.0);
  EXPECT_EQ(GoodReplies(model.AdvanceTo(2.5), "Flow").size(), 5u);
}

}  // namespace
}  // namespace vevedo::sim
