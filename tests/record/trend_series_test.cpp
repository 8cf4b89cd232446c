/*
 * Checks TrendSeries, which keeps timed flow readings for a window of time behind a clock that the
 * caller moves. Each test builds a series with a window length and sets the clock with MoveClock
 * before adding readings, because readings older than the window are refused. Tests then inspect
 * Points, ValueRange or WindowStart. The suites cover the value axis, which readings survive as
 * the clock moves, refused readings, the bound on stored points under a flood, and how the
 * readings of one time slice are thinned to their lowest and highest.
 */
#include "record/trend_series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace vevedo::record {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;
using Time = TrendSeries::Clock::time_point;

// A fixed moment well after the epoch, so that window starts are never negative.
const Time kT0 = Time(std::chrono::hours(24 * 365 * 50));

// Builds one reading. The setpoint defaults to none, so most cases carry only a flow.
Reading At(Time time, double flow, std::optional<double> setpoint = std::nullopt) {
  Reading reading;
  reading.time = time;
  reading.flow = flow;
  reading.setpoint = setpoint;
  return reading;
}

// Keeps the series' own point order, so comparisons check order as well as content.
std::vector<double> Flows(const TrendSeries& series) {
  std::vector<double> flows;
  for (const Reading& point : series.Points()) flows.push_back(point.flow);
  return flows;
}

// One ValueRange scenario. The setpoints list may be shorter than the flows; missing entries mean
// the reading has no setpoint.
struct RangeCase {
  const char* label;
  std::optional<double> fullScale;
  std::vector<double> flows;
  std::vector<std::optional<double>> setpoints;  // beside the flows, where given
  AxisRange expected;
};

class TrendSeriesRange : public testing::TestWithParam<RangeCase> {};

// The readings lie one second apart from kT0, so all of them sit well inside the ten-minute window
// and only the range rule is tested.
TEST_P(TrendSeriesRange, SpansZeroToFullScaleWidenedByReadings) {
  const RangeCase& c = GetParam();
  TrendSeries series(minutes(10));
  series.MoveClock(kT0);
  series.SetFullScale(c.fullScale);
  for (std::size_t i = 0; i < c.flows.size(); ++i) {
    // Indexing past the end of the setpoints list gives no setpoint instead of reading out of
    // bounds.
    const std::optional<double> setpoint = i < c.setpoints.size() ? c.setpoints[i] : std::nullopt;
    series.Add(At(kT0 + seconds(i), c.flows[i], setpoint));
  }
  // The cases expect the low end to be the lesser of zero and the lowest reading, and the high end
  // to be the greatest of full scale, any flow and any setpoint. For example, full scale 100 with
  // a flow of 120.5 gives {0, 120.5}. With nothing above zero the axis still spans {0, 1}.
  const AxisRange range = series.ValueRange();
  EXPECT_DOUBLE_EQ(range.low, c.expected.low);
  EXPECT_DOUBLE_EQ(range.high, c.expected.high);
}

// The label of each case becomes the test name, so each label must be a valid, unique test-name
// suffix.
INSTANTIATE_TEST_SUITE_P(
    TrendSeries, TrendSeriesRange,
    testing::Values(RangeCase{"NothingKnown", std::nullopt, {}, {}, {0, 1}},
                    RangeCase{"FullScaleOnly", 50.0, {}, {}, {0, 50}},
                    RangeCase{"ReadingsBelowFullScale", 100.0, {10, 20, 99.5}, {}, {0, 100}},
                    RangeCase{"FlowAboveFullScale", 100.0, {10, 120.5, 30}, {}, {0, 120.5}},
                    RangeCase{"SetpointAboveFullScale", 100.0, {10}, {150.0}, {0, 150}},
                    RangeCase{"NegativeFlowBelowZero", 100.0, {-2.5, 3}, {}, {-2.5, 100}},
                    RangeCase{"NoFullScaleFollowsReadings", std::nullopt, {5, 7}, {}, {0, 7}},
                    RangeCase{"AllZeroStillHasASpan", std::nullopt, {0, 0}, {}, {0, 1}}),
    [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.label); });

// One window scenario, with every time given in whole seconds after kT0.
struct WindowCase {
  const char* label;
  int windowMinutes;
  std::vector<int> readingSeconds;  // after kT0, in order
  int clockSeconds;                 // where the clock is moved last
  std::vector<int> keptSeconds;
};

class TrendSeriesWindow : public testing::TestWithParam<WindowCase> {};

TEST_P(TrendSeriesWindow, KeepsOnlyTheWindowBehindTheClock) {
  const WindowCase& c = GetParam();
  TrendSeries series{minutes(c.windowMinutes)};
  series.MoveClock(kT0);
  // The clock is moved to each reading's time before the reading is added, so no reading is too
  // old on arrival. Only the final clock move decides what is kept.
  for (int s : c.readingSeconds) {
    series.MoveClock(kT0 + seconds(s));
    series.Add(At(kT0 + seconds(s), s));
  }
  // A reading exactly one window behind the clock is kept: in EdgeKept the clock is at 60 s and
  // the reading at 0 stays. In OldestDropped it is 61 s old and is dropped. Moving the clock back
  // drops readings that now lie ahead of it.
  series.MoveClock(kT0 + seconds(c.clockSeconds));
  std::vector<int> kept;
  for (const Reading& point : series.Points()) {
    kept.push_back(static_cast<int>(std::chrono::duration_cast<seconds>(point.time - kT0).count()));
  }
  EXPECT_EQ(kept, c.keptSeconds);
  // WindowStart is the clock minus the window. For a clock at 700 s and a 10-minute window that is
  // kT0 + 100 s, and the reading at 100 s is kept.
  EXPECT_EQ(series.WindowStart(), kT0 + seconds(c.clockSeconds) - minutes(c.windowMinutes));
}

// In ClockMovesOnInSilence no reading arrives after 50 s, yet the clock at 100 s sets the start at
// 40 s, so the readings at 0 and 30 go.
INSTANTIATE_TEST_SUITE_P(
    TrendSeries, TrendSeriesWindow,
    testing::Values(WindowCase{"AllInside", 1, {0, 10, 20}, 30, {0, 10, 20}},
                    WindowCase{"OldestDropped", 1, {0, 30, 61}, 61, {30, 61}},
                    WindowCase{"EdgeKept", 1, {0, 30}, 60, {0, 30}},
                    WindowCase{"ClockMovesOnInSilence", 1, {0, 30, 50}, 100, {50}},
                    WindowCase{"EverythingGone", 1, {0, 30}, 200, {}},
                    WindowCase{
                        "LongerWindowKeepsMore", 10, {0, 100, 400, 700}, 700, {100, 400, 700}},
                    WindowCase{"ClockSetBackDropsTheFuture", 10, {0, 100, 200}, 150, {0, 100}}),
    [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.label); });

// Twenty readings a second over a one-minute window: slices of 94 ms, two readings each.
TEST(TrendSeries, EveryReadingIsAPointWhileASliceSeesAtMostTwo) {
  // 600 readings 50 ms apart cover 30 s. With no more than two readings in any 94 ms slice,
  // nothing is thinned, so the flows 0 and 599 at both ends remain.
  TrendSeries series{minutes(1)};
  series.MoveClock(kT0);
  for (int i = 0; i < 600; ++i) series.Add(At(kT0 + milliseconds(50 * i), i));
  ASSERT_EQ(series.Points().size(), 600U);
  EXPECT_EQ(Flows(series).front(), 0);
  EXPECT_EQ(Flows(series).back(), 599);
}

TEST(TrendSeries, AReadingOlderThanTheWindowIsNotTaken) {
  TrendSeries series{minutes(1)};
  // With the clock at kT0 + 5 min and a one-minute window, the window starts at kT0 + 4 min. The
  // reading at kT0 is refused, and the one at 4 min 30 s is taken.
  series.MoveClock(kT0 + minutes(5));
  series.Add(At(kT0, 1));
  series.Add(At(kT0 + minutes(4) + seconds(30), 2));
  EXPECT_EQ(Flows(series), std::vector<double>{2});
}

// NaN and infinite flows are refused outright rather than stored.
TEST(TrendSeries, ANonFiniteFlowIsNoPoint) {
  TrendSeries series{minutes(1)};
  series.MoveClock(kT0);
  series.Add(At(kT0, std::nan("")));
  series.Add(At(kT0, INFINITY));
  EXPECT_TRUE(series.Points().empty());
}

// A day of readings at 80 a second in one window stays within a fixed number of points, and a
// fast oscillation keeps its full swing.
TEST(TrendSeries, AFloodStaysBoundedAndKeepsTheSwing) {
  TrendSeries series{minutes(24 * 60)};
  series.MoveClock(kT0);
  // 80 × 86400 = 6,912,000 readings, all inside the one-day window.
  const long long total = 80LL * 60 * 60 * 24;
  std::size_t most = 0;
  for (long long i = 0; i < total; ++i) {
    // Integer division gives times 0, 12, 25, 37 ms and so on, a steady 12.5 ms on average.
    const Time t = kT0 + milliseconds(i * 1000 / 80);
    // The flow cycles 90, 50, 10, 50 every four readings, a swing far faster than any slice.
    const double flow = (i % 4 == 0) ? 90.0 : (i % 4 == 2 ? 10.0 : 50.0);
    series.Add(At(t, flow, 50.0));
    // Every 100000 readings (1250 s of readings) the clock is moved up to the latest reading and
    // the point count is sampled.
    if (i % 100000 == 0) {
      series.MoveClock(t);
      most = std::max(most, series.Points().size());
    }
  }
  most = std::max(most, series.Points().size());
  // The point count must never exceed kMaxPoints at any sample, yet must end with at least
  // kBuckets points.
  EXPECT_LE(most, TrendSeries::kMaxPoints);
  EXPECT_GE(series.Points().size(), TrendSeries::kBuckets);
  const std::vector<double> flows = Flows(series);
  // The extremes 10 and 90 must both survive the thinning, so each slice keeps its own lowest and
  // highest.
  EXPECT_EQ(*std::min_element(flows.begin(), flows.end()), 10.0);
  EXPECT_EQ(*std::max_element(flows.begin(), flows.end()), 90.0);
  EXPECT_TRUE(std::is_sorted(series.Points().begin(), series.Points().end(),
                             [](const Reading& a, const Reading& b) { return a.time < b.time; }));
}

TEST(TrendSeries, ASliceKeepsItsLowestAndHighestInTimeOrder) {
  TrendSeries series{minutes(10)};  // slices of about 0.94 s
  series.MoveClock(kT0);
  // The five readings, 1 ms apart, share one slice. The highest value, 80, comes second and the
  // lowest, 20, comes third, so they are kept in that time order.
  const double flows[] = {50, 80, 20, 60, 40};
  for (int i = 0; i < 5; ++i) series.Add(At(kT0 + milliseconds(i), flows[i]));
  EXPECT_EQ(Flows(series), (std::vector<double>{80, 20}));
}

// All three flows are equal, so the slice's low and high coincide. The two kept points end with
// the setpoint 25 of the latest reading, not the earlier 10.
TEST(TrendSeries, AFlatSliceShowsItsLatestSetPoint) {
  TrendSeries series{minutes(10)};
  series.MoveClock(kT0);
  series.Add(At(kT0, 30, 10.0));
  series.Add(At(kT0 + milliseconds(1), 30, 10.0));
  series.Add(At(kT0 + milliseconds(2), 30, 25.0));
  ASSERT_EQ(series.Points().size(), 2U);
  EXPECT_EQ(series.Points().back().setpoint, 25.0);
}

}  // namespace
}  // namespace vevedo::record
