#include "cli/record_status.h"

#include <gtest/gtest.h>

namespace vevedo::cli {
namespace {

using namespace std::chrono_literals;

TEST(RecordStatus, CountsRateOverTheLastTenSecondsAndShowsTheLastValue) {
  RecordStatus status;
  const auto t0 = std::chrono::steady_clock::time_point{} + 1h;
  EXPECT_EQ(status.Line(t0, 0), "0 readings, 0.0/s, last -, 0:00");
  for (int i = 0; i < 50; ++i) status.Reading(t0 + i * 100ms, "25.1", "sl/m");
  EXPECT_EQ(status.Line(t0 + 5s, 5.0), "50 readings, 10.0/s, last 25.1 sl/m, 0:05");
  // After a gap the rate falls away; the count stays.
  EXPECT_EQ(status.Line(t0 + 30s, 30.0), "50 readings, 0.0/s, last 25.1 sl/m, 0:30");
  status.Reading(t0 + 31s, "3", "");
  EXPECT_EQ(status.Line(t0 + 31s, 3725.0), "51 readings, 0.1/s, last 3, 1:02:05");
  // With --total, the running total comes after the last value.
  status.Reading(t0 + 32s, "10", "sl/m", "10.53 sl");
  EXPECT_EQ(status.Line(t0 + 32s, 3726.0),
            "52 readings, 0.2/s, last 10 sl/m, total 10.53 sl, 1:02:06");
}

}  // namespace
}  // namespace vevedo::cli
