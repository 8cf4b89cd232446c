#include "record/totalizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "protocol/choice_names.h"

namespace vevedo::record {
namespace {

// List positions of a few units, found by name so that a test never restates the list.
int Unit(std::string_view name) {
  for (std::size_t i = 0; i < protocol::kUnitEntries.size(); ++i) {
    if (protocol::kUnitEntries[i] == name) return static_cast<int>(i) + 1;
  }
  ADD_FAILURE() << "no unit " << name;
  return 0;
}

struct Sample {
  double seconds;
  double flow;
  std::string unit;
  std::optional<double> fullScale = std::nullopt;
};

// Readings of one unit every `step` seconds from `from` to `to` (both included), the flow a
// function of time.
template <typename Flow>
std::vector<Sample> Series(const std::string& unit, double from, double to, double step,
                           Flow flow) {
  std::vector<Sample> samples;
  const long long count = std::llround((to - from) / step);
  for (long long i = 0; i <= count; ++i) {
    const double t = from + static_cast<double>(i) * step;
    samples.push_back({t, flow(t), unit});
  }
  return samples;
}

std::vector<Sample> Steady(const std::string& unit, double from, double to, double step,
                           double flow) {
  return Series(unit, from, to, step, [flow](double) { return flow; });
}

std::vector<Sample> Join(std::initializer_list<std::vector<Sample>> parts) {
  std::vector<Sample> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct Case {
  const char* label;
  std::vector<Sample> samples;
  std::vector<Totalizer::Total> totals;  // quantity, net, delivered
  long long gaps = 0;
  long long overRange = 0;
};

class TotalizerTable : public testing::TestWithParam<Case> {};

TEST_P(TotalizerTable, IntegratesTheReadingsIntoTheUnitsQuantity) {
  const Case& c = GetParam();
  Totalizer totalizer;
  for (const Sample& s : c.samples) totalizer.Add(s.seconds, s.flow, Unit(s.unit), s.fullScale);
  const std::vector<Totalizer::Total> totals = totalizer.Totals();
  ASSERT_EQ(totals.size(), c.totals.size());
  for (std::size_t i = 0; i < totals.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(totals[i].quantity, c.totals[i].quantity);
    EXPECT_NEAR(totals[i].net, c.totals[i].net, 1e-9 * std::max(1.0, std::abs(c.totals[i].net)));
    EXPECT_NEAR(totals[i].delivered, c.totals[i].delivered,
                1e-9 * std::max(1.0, c.totals[i].delivered));
  }
  EXPECT_EQ(totalizer.Gaps(), c.gaps);
  EXPECT_EQ(totalizer.OverRange(), c.overRange);
  EXPECT_EQ(totalizer.Readings(), static_cast<long long>(c.samples.size()));
  ASSERT_TRUE(totalizer.Current());
  EXPECT_EQ(totalizer.Current()->quantity, c.totals.back().quantity);
}

INSTANTIATE_TEST_SUITE_P(
    Totalizer, TotalizerTable,
    testing::Values(
        // 10 sl/m for a minute is 10 sl.
        Case{"ConstantFlow", Steady("sl/m", 0, 60, 0.1, 10.0), {{"sl", 10, 10}}},
        // The flow rises with time in scc/s: the area under it is t^2/2.
        Case{"Ramp", Series("scc/s", 0, 10, 0.1, [](double t) { return t; }), {{"scc", 50, 50}}},
        // Readings every 2 s are still a line; 2.5 s without one is a gap that holds the total.
        Case{"GapsHoldTheTotalAndAreCounted",
             Join({Steady("sl/s", 0, 10, 2.0, 1.0), Steady("sl/s", 12.5, 20, 0.5, 1.0),
                   Steady("sl/s", 30, 31, 0.5, 1.0)}),
             {{"sl", 10 + 7.5 + 1, 10 + 7.5 + 1}},
             2},
        // A clock that went back is not a negative interval: nothing is taken away.
        Case{"ATimeGoingBackIsAGap",
             {{10, 5, "g/s"}, {11, 5, "g/s"}, {9, 5, "g/s"}, {10, 5, "g/s"}},
             {{"g", 10, 10}},
             1},
        // A change of unit ends the total; nothing between the two units is counted, and the
        // new total starts at zero in the new quantity, even with the same number of the flow.
        Case{"UnitChangeStartsANewTotal",
             Join({Steady("sl/m", 0, 60, 1, 10.0), Steady("g/s", 60.5, 70.5, 0.5, 2.0),
                   Steady("g/h", 71, 3671, 1, 36.0)}),
             {{"sl", 10, 10}, {"g", 20, 20}, {"g", 36, 36}}},
        Case{"PerSecond", Steady("kg/s", 0, 60, 0.5, 7.2), {{"kg", 432, 432}}},
        Case{"PerMinute", Steady("NM3/m", 0, 60, 0.5, 7.2), {{"NM3", 7.2, 7.2}}},
        Case{"PerHour", Steady("lb/h", 0, 60, 0.5, 7.2), {{"lb", 0.12, 0.12}}},
        // A meter's noise around no flow: the net total takes it away, the delivered part
        // counts only the triangles above zero.
        Case{"SlightlyNegativeReadingsMakeTheTotalNet",
             Join({Steady("Ncc/s", 0, 10, 1, -0.05),
                   {{11, 0.1, "Ncc/s"}, {12, -0.1, "Ncc/s"}, {13, 0.1, "Ncc/s"}}}),
             // Net: -0.5 over the first ten seconds, +0.025 from -0.05 up to 0.1, then two
             // crossings that cancel. Delivered: the triangles above zero of the three crossings.
             {{"Ncc", -0.5 + 0.025, 0.1 * 0.1 / (2 * 0.15) + 0.025 + 0.025}}},
        // Above the full scale still counts, and is counted.
        Case{"OverFullScaleCountsAndIsCounted",
             {{0, 90, "SCF/s", 100},
              {1, 110, "SCF/s", 100},
              {2, 120, "SCF/s", 100},
              {3, 100, "SCF/s", 100},
              {4, 100, "SCF/s"}},
             {{"SCF", 100 + 115 + 110 + 100, 100 + 115 + 110 + 100}},
             0,
             2}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.label); });

TEST(Totalizer, TakesNoReadingWithoutAUnitOrANumber) {
  Totalizer totalizer;
  totalizer.Add(0, 5, std::nullopt);
  totalizer.Add(0, 5, 0);
  totalizer.Add(0, 5, 31);
  EXPECT_FALSE(totalizer.Current());
  const int slm = Unit("sl/m");
  totalizer.Add(0, 6, slm);
  totalizer.Add(0.5, std::numeric_limits<double>::quiet_NaN(), slm);
  totalizer.Add(std::numeric_limits<double>::infinity(), 6, slm);
  totalizer.Add(1, std::numeric_limits<double>::infinity(), slm);
  totalizer.Add(1, 6, slm);
  ASSERT_TRUE(totalizer.Current());
  EXPECT_DOUBLE_EQ(totalizer.Current()->net, 0.1);
  EXPECT_EQ(totalizer.Readings(), 2);
  EXPECT_EQ(totalizer.Gaps(), 0);
}

TEST(Totalizer, DeliveredPerQuantityAddsTheTotalsOfEachQuantity) {
  Totalizer totalizer;
  for (const Sample& s : Join({Steady("sl/s", 0, 10, 1, 1), Steady("g/s", 11, 12, 1, 3),
                               Steady("sl/m", 13, 73, 1, 6), Steady("sl/m", 74, 84, 1, -6)})) {
    totalizer.Add(s.seconds, s.flow, Unit(s.unit));
  }
  const std::map<std::string, double> delivered = totalizer.DeliveredByQuantity();
  ASSERT_EQ(delivered.size(), 2u);
  // 10 sl, then 6 sl; the negative flow and the step down to it take nothing from what went out.
  EXPECT_NEAR(delivered.at("sl"), 10 + 6 + 6.0 * 6.0 / (2 * 12) / 60, 1e-12);
  EXPECT_NEAR(delivered.at("g"), 3, 1e-12);
}

TEST(TotalsText, NamesEachTotalInTheDisplayFormat) {
  EXPECT_EQ(TotalsText({}), "0 (no reading)");
  EXPECT_EQ(TotalsText({{"sl", 12.3449, 12.4}}), "12.34 sl");
  EXPECT_EQ(TotalsText({{"sl", 10, 10}, {"g", 2.5, 2.5}}), "10.00 sl + 2.500 g");
  EXPECT_EQ(TotalsText({{"NM3", -0.25, 0}}), "-0.250 NM3");
}

TEST(FlowUnitOf, ReadsQuantityAndTimeBaseOffEveryEntryOfTheUnitList) {
  const char* quantities[] = {"scc", "Ncc", "SCF", "NM3", "SM3", "sl", "NL", "g", "kg", "lb"};
  const double bases[] = {1, 60, 3600};
  for (int code = 1; code <= 30; ++code) {
    SCOPED_TRACE(code);
    const std::optional<FlowUnit> unit = FlowUnitOf(code);
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->quantity, quantities[(code - 1) / 3]);
    EXPECT_EQ(unit->secondsPerTimeBase, bases[(code - 1) % 3]);
  }
  EXPECT_FALSE(FlowUnitOf(0));
  EXPECT_FALSE(FlowUnitOf(31));
  EXPECT_FALSE(FlowUnitOf(std::nullopt));
}

// Ten million readings of 0.1 scc/s every 0.125 s: every term of the sum is the same exact
// number, so the exact integral is their count times it. A plain running sum drifts off it by
// far more than the bound; the totalizer's does not.
TEST(Totalizer, TenMillionReadingsMatchTheExactIntegral) {
  constexpr long long kReadings = 10'000'000;
  constexpr double kStep = 0.125;
  constexpr double kFlow = 0.1;
  Totalizer totalizer;
  double plain = 0;
  const int scc = Unit("scc/s");
  for (long long i = 0; i < kReadings; ++i) {
    totalizer.Add(static_cast<double>(i) * kStep, kFlow, scc);
    if (i > 0) plain += kStep * (kFlow + kFlow) / 2;
  }
  const long double exact =
      static_cast<long double>(kReadings - 1) * static_cast<long double>(kStep * kFlow);
  const double bound = 1e-12 * static_cast<double>(exact);
  ASSERT_TRUE(totalizer.Current());
  EXPECT_NEAR(totalizer.Current()->net, static_cast<double>(exact), bound);
  EXPECT_NEAR(totalizer.Current()->delivered, static_cast<double>(exact), bound);
  // The test has teeth: an uncompensated sum would fail it.
  EXPECT_GT(std::abs(plain - static_cast<double>(exact)), bound);
}

}  // namespace
}  // namespace vevedo::record
