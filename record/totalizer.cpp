/*
 * Integrates flow readings into running totals. FlowUnitOf reads a unit list entry such as "g/h"
 * for its quantity and its seconds per time base. Totalizer::Add then adds each interval's
 * trapezoid to the net CompensatedSum and its positive area to the delivered one. The first
 * reading starts a total; each later change of unit code moves the running total into finished_
 * and starts another from zero. Totals, DeliveredByQuantity and TotalsText read finished_ with the
 * running total last.
 */
#include "record/totalizer.h"

#include <cmath>

#include "protocol/choice_names.h"
#include "protocol/format_reading.h"

namespace vevedo::record {
namespace {

// The area above zero under the straight line from `from` to `to` over `seconds`.
double PositiveArea(double from, double to, double seconds) {
  if (from >= 0 && to >= 0) return seconds * (from + to) / 2;
  if (from <= 0 && to <= 0) return 0;
  // The line crosses zero: only the triangle on the positive side counts.
  const double high = std::max(from, to);
  const double low = std::min(from, to);
  // Only the positive side counts. For from -1 and to 3 over 2 s, the line crosses zero after 0.5
  // s, so the triangle is 2 * 9 / (2 * 4) = 2.25. Here high is above zero and low below it, so the
  // divisor is never zero.
  return seconds * high * high / (2 * (high - low));
}

}  // namespace

std::optional<FlowUnit> FlowUnitOf(std::optional<int> unitCode) {
  const std::optional<std::string_view> entry = protocol::NameAt(protocol::kUnitEntries, unitCode);
  if (!entry) return std::nullopt;
  const std::size_t slash = entry->rfind('/');
  // The time base must be the one letter after the last slash: "sl/m" has its slash at 2 and a
  // size of 4.
  if (slash == std::string_view::npos || slash + 2 != entry->size()) return std::nullopt;
  double seconds = 0;
  switch ((*entry)[slash + 1]) {
    case 's':
      seconds = 1;
      break;
    case 'm':
      seconds = 60;
      break;
    case 'h':
      seconds = 3600;
      break;
    default:
      return std::nullopt;
  }
  return FlowUnit{entry->substr(0, slash), seconds};
}

void CompensatedSum::Add(double term) {
  const double sum = sum_ + term;
  if (std::abs(sum_) >= std::abs(term)) {
    compensation_ += (sum_ - sum) + term;
  } else {
    compensation_ += (term - sum) + sum_;
  }
  sum_ = sum;
}

void Totalizer::Add(double seconds, double flow, std::optional<int> unitCode,
                    std::optional<double> fullScale) {
  const std::optional<FlowUnit> unit = FlowUnitOf(unitCode);
  if (!unit || !std::isfinite(seconds) || !std::isfinite(flow)) return;
  ++readings_;
  if (fullScale && flow > *fullScale) ++overRange_;

  if (!running_ || !previous_ || previous_->unitCode != *unitCode) {
    if (running_) finished_.push_back(running_->Value());
    running_ = Running{std::string(unit->quantity), {}, {}};
  } else {
    const double interval = seconds - previous_->seconds;
    if (interval > kMaxGapSeconds || interval < 0) {
      ++gaps_;
    } else {
      // In sl/m, a flow of 10 then 20 over 0.5 s adds 0.5 * 30 / 2 / 60 = 0.125 sl.
      running_->net.Add(interval * (previous_->flow + flow) / 2 / unit->secondsPerTimeBase);
      running_->delivered.Add(PositiveArea(previous_->flow, flow, interval) /
                              unit->secondsPerTimeBase);
    }
  }
  previous_ = Previous{seconds, flow, *unitCode};
}

void Totalizer::Add(double seconds, const protocol::InstrumentState& state) {
  if (state.flow) Add(seconds, *state.flow, state.unit, state.fullScale);
}

std::optional<Totalizer::Total> Totalizer::Current() const {
  if (!running_) return std::nullopt;
  return running_->Value();
}

std::vector<Totalizer::Total> Totalizer::Totals() const {
  std::vector<Total> totals = finished_;
  if (running_) totals.push_back(running_->Value());
  return totals;
}

std::map<std::string, double> Totalizer::DeliveredByQuantity() const {
  std::map<std::string, double> delivered;
  for (const Total& total : Totals()) delivered[total.quantity] += total.delivered;
  return delivered;
}

std::string TotalsText(const std::vector<Totalizer::Total>& totals) {
  if (totals.empty()) return "0 (no reading)";
  std::string text;
  for (const Totalizer::Total& total : totals) {
    if (!text.empty()) text += " + ";
    text += protocol::FormatReading(total.net, '.');
    text += ' ';
    text += total.quantity;
  }
  return text;
}

}  // namespace vevedo::record
