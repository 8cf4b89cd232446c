#include "record/trend_series.h"

#include <algorithm>
#include <cmath>

namespace vevedo::record {

TrendSeries::TrendSeries(std::chrono::minutes window)
    : window_(std::max(window, std::chrono::minutes(1))),
      bucketWidth_(std::chrono::duration_cast<Clock::duration>(window_) /
                   static_cast<long long>(kBuckets)) {}

long long TrendSeries::BucketOf(Clock::time_point time) const {
  const auto since = time.time_since_epoch();
  long long bucket = since / bucketWidth_;
  if (since % bucketWidth_ < Clock::duration::zero()) --bucket;  // floor before the epoch too
  return bucket;
}

void TrendSeries::Add(const Reading& reading) {
  if (!std::isfinite(reading.flow)) return;
  if (reading.time < WindowStart()) return;
  // A reading earlier than the last point means the wall clock went back: what lies after it
  // would be drawn in the future, so it goes.
  while (!points_.empty() && points_.back().time > reading.time) points_.pop_back();

  const long long bucket = BucketOf(reading.time);
  const std::size_t n = points_.size();
  const bool slotFull =
      n >= 2 && BucketOf(points_[n - 1].time) == bucket && BucketOf(points_[n - 2].time) == bucket;
  if (!slotFull) {
    points_.push_back(reading);
    return;
  }
  // The slice keeps its lowest and its highest flow, the later one on a tie, in time order.
  const Reading* candidates[] = {&points_[n - 2], &points_[n - 1], &reading};
  const Reading* lowest = candidates[0];
  const Reading* highest = candidates[0];
  for (const Reading* c : candidates) {
    if (c->flow <= lowest->flow) lowest = c;
    if (c->flow >= highest->flow) highest = c;
  }
  if (lowest == highest) {  // a flat slice: its first and its latest reading
    lowest = candidates[0];
    highest = candidates[2];
  }
  const Reading* first = lowest->time <= highest->time ? lowest : highest;
  const Reading* second = first == lowest ? highest : lowest;
  Reading keepFirst = *first;
  Reading keepSecond = *second;
  points_[n - 2] = std::move(keepFirst);
  points_[n - 1] = std::move(keepSecond);
}

void TrendSeries::MoveClock(Clock::time_point now) {
  if (now < now_) {
    while (!points_.empty() && points_.back().time > now) points_.pop_back();
  }
  now_ = now;
  const Clock::time_point start = WindowStart();
  while (!points_.empty() && points_.front().time < start) points_.pop_front();
}

AxisRange TrendSeries::ValueRange() const {
  AxisRange range{0, fullScale_ && std::isfinite(*fullScale_) ? *fullScale_ : 0};
  for (const Reading& point : points_) {
    range.low = std::min(range.low, point.flow);
    range.high = std::max(range.high, point.flow);
    if (point.setpoint && std::isfinite(*point.setpoint)) {
      range.low = std::min(range.low, *point.setpoint);
      range.high = std::max(range.high, *point.setpoint);
    }
  }
  if (range.high <= range.low) range.high = range.low + 1;
  return range;
}

}  // namespace vevedo::record
