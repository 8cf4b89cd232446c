#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/instrument_state.h"

namespace vevedo::record {

// What a flow unit of the instrument's unit list totals to: "sl/m" is "sl" per 60 s, "g/h" is
// "g" per 3600 s. Read off the list's own entries, so the two can never disagree.
struct FlowUnit {
  std::string_view quantity;
  double secondsPerTimeBase = 1;
};

// The unit at a list position (from 1), if the position lies in the unit list.
std::optional<FlowUnit> FlowUnitOf(std::optional<int> unitCode);

// A sum of many small terms that does not drift: each addition keeps the low-order part that a
// plain double would drop (Neumaier's variant of Kahan summation, which also holds when a term is
// larger than the sum so far).
class CompensatedSum {
 public:
  void Add(double term);
  double Value() const { return sum_ + compensation_; }

 private:
  double sum_ = 0;
  double compensation_ = 0;
};

// Integrates the reported flow over time into the quantity of the instrument's unit.
//
// Between two consecutive readings the flow is taken to change in a straight line (trapezoid
// rule). A gap of more than kMaxGapSeconds between readings is not integrated: the instrument or
// the line was away and nobody knows what flowed, so the total holds and the gap is counted. A
// change of unit ends the total and starts a new one from zero in the new quantity: mass and
// volume are never converted into each other, nor standard into normal conditions.
//
// The total is net: a reading slightly below zero (a meter's noise around no flow) takes a little
// away. Delivered() is the positive part alone, which only ever grows. Readings above the full
// scale still count; they are counted as over range, since the instrument's number is then no
// more than a lower bound.
class Totalizer {
 public:
  static constexpr double kMaxGapSeconds = 2.0;

  // One total in one quantity, from the reading that started it to the last one taken.
  struct Total {
    std::string quantity;  // "sl", "g" ...
    double net = 0;
    double delivered = 0;  // the positive part: the integral of the flow where it is above zero
  };

  // One reading: seconds on a clock that never goes back, the flow in the unit at `unitCode`, and
  // the full scale if known. A reading without a known unit, or with a value that is not finite,
  // is not taken (it does not even end the interval from the reading before).
  void Add(double seconds, double flow, std::optional<int> unitCode,
           std::optional<double> fullScale = std::nullopt);
  // The reading an instrument's state holds after a "Flow" reply, with its unit and full scale.
  void Add(double seconds, const protocol::InstrumentState& state);

  // The total running now, if a reading has been taken.
  std::optional<Total> Current() const;
  // Every total so far in order, the running one last (a change of unit starts the next one).
  std::vector<Total> Totals() const;
  // The positive part per quantity over every total, the running one included.
  std::map<std::string, double> DeliveredByQuantity() const;

  long long Readings() const { return readings_; }
  long long Gaps() const { return gaps_; }
  long long OverRange() const { return overRange_; }

 private:
  struct Running {
    std::string quantity;
    CompensatedSum net;
    CompensatedSum delivered;
    Total Value() const { return {quantity, net.Value(), delivered.Value()}; }
  };
  struct Previous {
    double seconds;
    double flow;
    int unitCode;
  };

  std::vector<Total> finished_;
  std::optional<Running> running_;
  std::optional<Previous> previous_;
  long long readings_ = 0;
  long long gaps_ = 0;
  long long overRange_ = 0;
};

// Totals as a person reads them, in the instrument's display format: "12.34 sl", or
// "10.00 sl + 2.500 g" after a change of unit; "0 (no reading)" before the first reading.
std::string TotalsText(const std::vector<Totalizer::Total>& totals);

}  // namespace vevedo::record
