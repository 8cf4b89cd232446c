#include "cli/schedule.h"

#include <algorithm>
#include <cmath>

namespace vevedo::cli {

namespace {

// Times are sums of decimal fractions; a point that lands within this of a bound counts as on it.
constexpr double kTimeTolerance = 1e-9;

}  // namespace

Schedule::Schedule(std::vector<ProfileRow> rows, double rampStep)
    : rows_(std::move(rows)), rampStep_(std::max(rampStep, kSendInterval)) {}

ScheduledSend Schedule::RowValue(std::size_t row) const {
  return {rows_[row].seconds, rows_[row].setpoint, row, 0};
}

ScheduledSend Schedule::Intermediate(std::size_t row, long long step) const {
  const ProfileRow& from = rows_[row - 1];
  const ProfileRow& to = rows_[row];
  const double at = from.seconds + static_cast<double>(step) * rampStep_;
  const double fraction = (at - from.seconds) / (to.seconds - from.seconds);
  return {at, from.setpoint + fraction * (to.setpoint - from.setpoint), row, step};
}

long long Schedule::Intermediates(std::size_t row) const {
  if (row == 0 || !rows_[row].ramp) return 0;
  // The last point may stand at most at the row's time less one pace.
  const double room = rows_[row].seconds - kSendInterval - rows_[row - 1].seconds;
  if (room < rampStep_ - kTimeTolerance) return 0;
  return static_cast<long long>(std::floor(room / rampStep_ + kTimeTolerance));
}

ScheduledSend Schedule::First() const { return RowValue(0); }

std::optional<ScheduledSend> Schedule::After(const ScheduledSend& send) const {
  if (!send.RowValue()) {
    if (send.step < Intermediates(send.row)) return Intermediate(send.row, send.step + 1);
    return RowValue(send.row);
  }
  const std::size_t row = send.row + 1;
  if (row >= rows_.size()) return std::nullopt;
  return Intermediates(row) > 0 ? Intermediate(row, 1) : RowValue(row);
}

std::vector<ScheduledSend> Schedule::All() const {
  std::vector<ScheduledSend> sends;
  for (std::optional<ScheduledSend> send = First(); send; send = After(*send)) {
    sends.push_back(*send);
  }
  return sends;
}

double Schedule::WakeAt(const ScheduledSend& next, std::optional<double> lastSentAt) const {
  return lastSentAt ? std::max(next.at, *lastSentAt + kSendInterval) : next.at;
}

std::optional<ScheduledSend> Schedule::Due(const ScheduledSend& next, double now,
                                           std::optional<double> lastSentAt) const {
  if (now < WakeAt(next, lastSentAt)) return std::nullopt;
  if (next.RowValue()) return next;
  // Late inside a ramp: the row's value if its time has come, else the newest point due.
  if (now >= rows_[next.row].seconds) return RowValue(next.row);
  const double since = now - rows_[next.row - 1].seconds;
  const auto newest =
      std::clamp(static_cast<long long>(std::floor(since / rampStep_ + kTimeTolerance)), next.step,
                 Intermediates(next.row));
  return Intermediate(next.row, newest);
}

}  // namespace vevedo::cli
