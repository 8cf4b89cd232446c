/*
 * Holds the state behind record's status line, plus helpers that record and run share for output
 * and timing. RecordStatus::Reading is called once per recorded row and keeps the count, the last
 * value and the times of recent readings; Line builds the text only when asked, so how often the
 * line is drawn does not depend on how fast readings come. OpenOutput opens the --output file, and
 * ElapsedText formats durations for both status lines.
 */
#include "cli/record_status.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "platform/system.h"

namespace vevedo::cli {
namespace {

constexpr std::chrono::seconds kRateWindow{10};

}  // namespace

bool OpenOutput(const std::string& path, std::unique_ptr<record::CsvRecorder>& recorder,
                std::ostream& err, record::CsvColumns columns) {
  // No file named: the recorder stays null, which callers take as nothing to write to a file.
  if (path.empty()) return true;
  std::string error;
  recorder = record::CsvRecorder::OpenFile(path, error, columns);
  if (recorder) return true;
  err << "vevedo-cli: cannot write " << path << ": " << error << '\n';
  return false;
}

bool StatusToTerminal() { return platform::StandardErrorIsTerminal(); }

void RecordStatus::Reading(std::chrono::steady_clock::time_point at, const std::string& value,
                           const std::string& unit, const std::string& total) {
  total_ = total;
  ++readings_;
  recent_.push_back(at);
  while (!recent_.empty() && at - recent_.front() > kRateWindow) recent_.pop_front();
  last_ = unit.empty() ? value : value + " " + unit;
}

std::string RecordStatus::Line(std::chrono::steady_clock::time_point now,
                               double elapsedSeconds) const {
  std::size_t inWindow = 0;
  for (const auto& at : recent_) {
    // Counted again against `now`, since readings may have stopped after the last prune.
    if (now - at <= kRateWindow) ++inWindow;
  }
  // Early in a run the rate divides by the time so far: 5 readings after 2.5 s give 2.0/s, not
  // 0.5.
  const double window = std::min<double>(static_cast<double>(kRateWindow.count()), elapsedSeconds);
  const double rate = window > 0 ? static_cast<double>(inWindow) / window : 0;
  std::array<char, 64> rateText{};
  std::snprintf(rateText.data(), rateText.size(), "%.1f", rate);
  std::string line =
      std::to_string(readings_) + " readings, " + rateText.data() + "/s, last " + last_;
  if (!total_.empty()) {
    line += ", total ";
    line += total_;
  }
  line += ", ";
  line += ElapsedText(elapsedSeconds);
  return line;
}

std::string ElapsedText(double seconds) {
  // Fractions are dropped and negatives give 0: 3725.9 s prints "1:02:05", 75 s prints "1:15".
  const long long total = seconds > 0 ? static_cast<long long>(std::floor(seconds)) : 0;
  std::array<char, 48> text{};
  if (total >= 3600) {
    std::snprintf(text.data(), text.size(), "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                  total % 60);
  } else {
    std::snprintf(text.data(), text.size(), "%lld:%02lld", total / 60, total % 60);
  }
  return text.data();
}

}  // namespace vevedo::cli
