#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>

#include "record/csv_recorder.h"

namespace vevedo::record {

// The lowest and highest value the trend's value axis spans.
struct AxisRange {
  double low = 0;
  double high = 1;
  bool operator==(const AxisRange&) const = default;
};

// The readings of the last few minutes, as the trend draws them. It has no clock of its own: the
// caller moves it (MoveClock), and points older than the window fall out.
//
// However fast readings come, the series stays within a fixed number of points. The window is cut
// into kBuckets slices of equal time; a slice keeps at most two readings, its lowest and its
// highest flow, so an oscillation faster than a slice still shows its full swing. While readings
// come no closer than half a slice (twenty a second over a minute), every reading is a point.
class TrendSeries {
 public:
  using Clock = std::chrono::system_clock;
  // About one slice per pixel of the chart: more points would cost redrawing and show nothing new.
  static constexpr std::size_t kBuckets = 640;
  static constexpr std::size_t kMaxPoints = 2 * kBuckets + 2;

  explicit TrendSeries(std::chrono::minutes window);

  // One reading becomes at most one point; its time places it. Readings older than the window
  // (by the clock as last moved) are not taken.
  void Add(const Reading& reading);
  // Drops the points that have left the window ending at `now`. A clock moved backwards (the
  // wall clock was set back) keeps what it has.
  void MoveClock(Clock::time_point now);

  // The instrument's full scale: the axis spans 0 to it unless readings lie outside.
  void SetFullScale(std::optional<double> fullScale) { fullScale_ = fullScale; }

  const std::deque<Reading>& Points() const { return points_; }
  Clock::time_point Now() const { return now_; }
  std::chrono::minutes Window() const { return window_; }
  Clock::time_point WindowStart() const { return now_ - window_; }
  // 0 to full scale, widened to take every flow and set point in the window.
  AxisRange ValueRange() const;

 private:
  long long BucketOf(Clock::time_point time) const;

  std::chrono::minutes window_;
  Clock::duration bucketWidth_;
  Clock::time_point now_{};
  std::optional<double> fullScale_;
  std::deque<Reading> points_;  // in time order
};

}  // namespace vevedo::record
