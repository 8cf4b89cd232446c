#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "cli/profile.h"

namespace vevedo::cli {

// The program's own pace: one command every 100 ms at most, as the window's transmit timer goes.
inline constexpr double kSendInterval = 0.1;
inline constexpr double kDefaultRampStep = 1.0;

// One set point to send: `at` seconds from the start of the run.
struct ScheduledSend {
  double at = 0.0;
  double setpoint = 0.0;
  std::size_t row = 0;  // the profile row this send belongs to
  long long step = 0;   // 0: the row's own value; k: the k-th intermediate point of its ramp

  bool RowValue() const { return step == 0; }
  friend bool operator==(const ScheduledSend&, const ScheduledSend&) = default;
};

// Which set point goes out when, as a pure function of a checked profile (ParseProfile) and the
// ramp step. A step row sends its value at its time. A ramp row sends points on the straight line
// from the previous row's value and time every `rampStep` seconds, then its own value exactly at
// its time; a point that would fall within kSendInterval of the row's time is left out, so the
// row's own value is never held back by the pace. Sends are worked out one after the other, so a
// long program costs no memory.
class Schedule {
 public:
  // `rows` as ParseProfile returns them (at least one, the first at 0, times increasing);
  // `rampStep` at least kSendInterval.
  Schedule(std::vector<ProfileRow> rows, double rampStep);

  const std::vector<ProfileRow>& Rows() const { return rows_; }
  double RampStep() const { return rampStep_; }
  // When the last row's value is due: the run's length.
  double Duration() const { return rows_.back().seconds; }

  ScheduledSend First() const;
  // The send after `send`; none after the last row's value.
  std::optional<ScheduledSend> After(const ScheduledSend& send) const;
  // Every send in order (for short programs and tests).
  std::vector<ScheduledSend> All() const;

  // The send to make at `now`, given the first send not yet made (`next`) and when the last
  // command left (`lastSentAt`, none before the first). Nothing before `next` is due, nor within
  // kSendInterval of the last command. A late clock never produces a burst: of the intermediate
  // ramp points already due only the newest is sent, and if the row's own value is due it is
  // sent instead of all of them. A row's own value is never skipped.
  std::optional<ScheduledSend> Due(const ScheduledSend& next, double now,
                                   std::optional<double> lastSentAt) const;
  // When Due can next give a send: the later of `next`'s time and the pace.
  double WakeAt(const ScheduledSend& next, std::optional<double> lastSentAt) const;

 private:
  ScheduledSend RowValue(std::size_t row) const;
  ScheduledSend Intermediate(std::size_t row, long long step) const;
  // The number of intermediate points of the ramp into `row` (0 for a step row).
  long long Intermediates(std::size_t row) const;

  std::vector<ProfileRow> rows_;
  double rampStep_;
};

}  // namespace vevedo::cli
