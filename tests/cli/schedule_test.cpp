#include "cli/schedule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vevedo::cli {
namespace {

std::vector<ProfileRow> Rows(const std::string& text) {
  ProfileParse parsed = ParseProfile(text);
  EXPECT_FALSE(parsed.error) << parsed.error->Text();
  return parsed.rows;
}

// A send as the tests write it: when, what, which row and which point of its ramp.
struct Send {
  double at;
  double setpoint;
  std::size_t row;
  long long step;
};

void ExpectSends(const std::vector<ScheduledSend>& actual, const std::vector<Send>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("send " + std::to_string(i));
    EXPECT_NEAR(actual[i].at, expected[i].at, 1e-9);
    EXPECT_NEAR(actual[i].setpoint, expected[i].setpoint, 1e-9);
    EXPECT_EQ(actual[i].row, expected[i].row);
    EXPECT_EQ(actual[i].step, expected[i].step);
  }
}

struct ScheduleCase {
  std::string name;
  std::string profile;
  double rampStep;
  std::vector<Send> sends;
};

std::ostream& operator<<(std::ostream& out, const ScheduleCase& c) { return out << c.name; }

class ScheduleTest : public testing::TestWithParam<ScheduleCase> {};

TEST_P(ScheduleTest, SetpointsAndTimes) {
  const ScheduleCase& c = GetParam();
  const Schedule schedule(Rows(c.profile), c.rampStep);
  ExpectSends(schedule.All(), c.sends);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, ScheduleTest,
    testing::Values(
        ScheduleCase{"SingleRow", "0,10\n", 1.0, {{0, 10, 0, 0}}},
        ScheduleCase{
            "StepsOnly", "0,10\n2,40\n5,0\n", 1.0, {{0, 10, 0, 0}, {2, 40, 1, 0}, {5, 0, 2, 0}}},
        ScheduleCase{"RampUpEverySecond",
                     "0,10\n4,50,ramp\n",
                     1.0,
                     {{0, 10, 0, 0}, {1, 20, 1, 1}, {2, 30, 1, 2}, {3, 40, 1, 3}, {4, 50, 1, 0}}},
        ScheduleCase{"RampDownFromALaterRow",
                     "0,0\n1,80\n3,40,ramp\n",
                     0.5,
                     {{0, 0, 0, 0},
                      {1, 80, 1, 0},
                      {1.5, 70, 2, 1},
                      {2, 60, 2, 2},
                      {2.5, 50, 2, 3},
                      {3, 40, 2, 0}}},
        // 2.5 s at a 1 s step: points at 1 and 2, the row's value exactly at 2.5.
        ScheduleCase{"RampNotAMultipleOfTheStep",
                     "0,0\n2.5,25,ramp\n",
                     1.0,
                     {{0, 0, 0, 0}, {1, 10, 1, 1}, {2, 20, 1, 2}, {2.5, 25, 1, 0}}},
        // A point at 0.95 would hold the row's value at 1 back by the pace; it is left out.
        ScheduleCase{"PointTooCloseToTheRowIsLeftOut",
                     "0,0\n1,10,ramp\n",
                     0.95,
                     {{0, 0, 0, 0}, {1, 10, 1, 0}}},
        // At the pace itself the last point stays: 0.1 ... 0.9, then the row at 1.
        ScheduleCase{"StepAtThePace",
                     "0,0\n1,10,ramp\n",
                     0.1,
                     {{0, 0, 0, 0},
                      {0.1, 1, 1, 1},
                      {0.2, 2, 1, 2},
                      {0.3, 3, 1, 3},
                      {0.4, 4, 1, 4},
                      {0.5, 5, 1, 5},
                      {0.6, 6, 1, 6},
                      {0.7, 7, 1, 7},
                      {0.8, 8, 1, 8},
                      {0.9, 9, 1, 9},
                      {1, 10, 1, 0}}},
        ScheduleCase{
            "RampShorterThanTheStep", "0,5\n0.5,10,ramp\n", 1.0, {{0, 5, 0, 0}, {0.5, 10, 1, 0}}},
        // A step below the pace is taken as the pace.
        ScheduleCase{"StepBelowThePace",
                     "0,0\n0.35,35,ramp\n",
                     0.01,
                     {{0, 0, 0, 0}, {0.1, 10, 1, 1}, {0.2, 20, 1, 2}, {0.35, 35, 1, 0}}},
        ScheduleCase{"StepRampHold",
                     "0,10\n1,30\n3,50,ramp\n5,50\n",
                     1.0,
                     {{0, 10, 0, 0}, {1, 30, 1, 0}, {2, 40, 2, 1}, {3, 50, 2, 0}, {5, 50, 3, 0}}}),
    [](const testing::TestParamInfo<ScheduleCase>& info) { return info.param.name; });

TEST(Schedule, DurationIsTheLastRowsTime) {
  EXPECT_DOUBLE_EQ(Schedule(Rows("0,1\n2,3\n7.5,0,ramp\n"), 1.0).Duration(), 7.5);
}

TEST(Schedule, LongProgramIsWorkedOutOnDemand) {
  // A year-long ramp at the finest step: hundreds of millions of points, never held at once.
  const Schedule schedule(Rows("0,0\n31536000,100,ramp\n"), kSendInterval);
  const ScheduledSend first = *schedule.After(schedule.First());
  EXPECT_EQ(first.step, 1);
  const std::optional<ScheduledSend> late = schedule.Due(first, 15768000.05, 0.0);
  ASSERT_TRUE(late);
  EXPECT_EQ(late->step, 157680000);
  EXPECT_NEAR(late->setpoint, 50, 1e-6);
}

// The late-clock rule: given the next send not yet made (by its index in All()), the clock and
// when the last command left, which send is due now.
struct DueCase {
  std::string name;
  std::string profile;
  double rampStep;
  std::size_t next;
  double now;
  std::optional<double> lastSentAt;
  std::optional<Send> due;
};

std::ostream& operator<<(std::ostream& out, const DueCase& c) { return out << c.name; }

class ScheduleDueTest : public testing::TestWithParam<DueCase> {};

TEST_P(ScheduleDueTest, NextSendForTheClock) {
  const DueCase& c = GetParam();
  const Schedule schedule(Rows(c.profile), c.rampStep);
  const std::vector<ScheduledSend> all = schedule.All();
  ASSERT_LT(c.next, all.size());
  const std::optional<ScheduledSend> due = schedule.Due(all[c.next], c.now, c.lastSentAt);
  ASSERT_EQ(due.has_value(), c.due.has_value());
  if (due) ExpectSends({*due}, {*c.due});
  // Due never hands out something before the wake time, and always something from it on.
  const double wake = schedule.WakeAt(all[c.next], c.lastSentAt);
  EXPECT_EQ(due.has_value(), c.now >= wake);
}

const char kRamp[] = "0,10\n4,50,ramp\n6,20\n6.1,30\n";

INSTANTIATE_TEST_SUITE_P(
    Clock, ScheduleDueTest,
    testing::Values(
        DueCase{"FirstAtTheStart", kRamp, 1.0, 0, 0.0, std::nullopt, Send{0, 10, 0, 0}},
        DueCase{"NotYet", kRamp, 1.0, 1, 0.999, 0.0, std::nullopt},
        DueCase{"OnTime", kRamp, 1.0, 1, 1.0, 0.0, Send{1, 20, 1, 1}},
        DueCase{"SlightlyLate", kRamp, 1.0, 1, 1.3, 0.0, Send{1, 20, 1, 1}},
        // Late past the next point: the newest point due goes, the stale one is skipped.
        DueCase{"LateSkipsPassedRampPoints", kRamp, 1.0, 1, 2.5, 0.0, Send{2, 30, 1, 2}},
        DueCase{"LateToTheLastRampPoint", kRamp, 1.0, 1, 3.99, 0.0, Send{3, 40, 1, 3}},
        // The row's own time has come: all its ramp points are past.
        DueCase{"LateToTheRowSkipsTheWholeRamp", kRamp, 1.0, 1, 4.7, 0.0, Send{4, 50, 1, 0}},
        // A row's own value is never skipped, however late, even with the next row due too.
        DueCase{"RowValueNeverSkipped", kRamp, 1.0, 5, 6.5, 3.0, Send{6, 20, 2, 0}},
        // Paced: not within 100 ms of the last command, even when due.
        DueCase{"PaceHoldsBackADueRow", kRamp, 1.0, 6, 6.15, 6.1, std::nullopt},
        DueCase{"PaceOver", kRamp, 1.0, 6, 6.2, 6.1, Send{6.1, 30, 3, 0}},
        DueCase{"PaceHoldsBackARampPoint", kRamp, 1.0, 2, 2.05, 1.99, std::nullopt}),
    [](const testing::TestParamInfo<DueCase>& info) { return info.param.name; });

// Driving the schedule with a clock that stalls: every row value goes out, in order, never two
// sends within the pace, and nothing is sent before its time.
TEST(Schedule, StalledClockGivesNoBurst) {
  const Schedule schedule(Rows("0,0\n2,20,ramp\n2.2,5\n2.3,6\n4,40,ramp\n"), 0.2);
  const std::vector<double> clock = {0.0, 0.05, 1.33, 1.34, 1.5, 2.45, 2.5, 2.56, 2.9,
                                     3.0, 3.1,  3.25, 3.5,  3.7, 3.95, 4.2, 4.3};
  std::optional<ScheduledSend> next = schedule.First();
  std::optional<double> lastSentAt;
  std::vector<ScheduledSend> sent;
  std::vector<double> sentAt;
  for (const double now : clock) {
    if (!next) break;
    if (const std::optional<ScheduledSend> due = schedule.Due(*next, now, lastSentAt)) {
      EXPECT_GE(now, due->at);
      if (lastSentAt) {
        EXPECT_GE(now - *lastSentAt, kSendInterval - 1e-12);
      }
      sent.push_back(*due);
      sentAt.push_back(now);
      lastSentAt = now;
      next = schedule.After(*due);
    }
  }
  EXPECT_FALSE(next) << "the program did not finish";
  std::vector<std::size_t> rowValues;
  for (const ScheduledSend& send : sent) {
    if (send.RowValue()) rowValues.push_back(send.row);
  }
  EXPECT_EQ(rowValues, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  // 1.33 late into the first ramp: its newest point (1.2) only; at 1.5 the point at 1.4; at 2.45
  // the row at 2 and none of the points between.
  ASSERT_GE(sent.size(), 4u);
  EXPECT_NEAR(sent[1].at, 1.2, 1e-9);
  EXPECT_NEAR(sent[2].at, 1.4, 1e-9);
  EXPECT_NEAR(sent[3].at, 2.0, 1e-9);
  EXPECT_TRUE(sent[3].RowValue());
}

}  // namespace
}  // namespace vevedo::cli
