#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <ostream>
#include <string>

#include "record/csv_recorder.h"

namespace vevedo::cli {

// The status line `record` keeps up to date on a terminal while rows go to a file: readings so
// far, readings a second over the last ten seconds, the last value with its unit, the running
// total when one is kept, elapsed time.
class RecordStatus {
 public:
  void Reading(std::chrono::steady_clock::time_point at, const std::string& value,
               const std::string& unit, const std::string& total = {});
  // The line as of `now` (no line end; the caller returns the cursor and clears the line).
  std::string Line(std::chrono::steady_clock::time_point now, double elapsedSeconds) const;

 private:
  long long readings_ = 0;
  std::deque<std::chrono::steady_clock::time_point> recent_;
  std::string last_ = "-";
  std::string total_;
};

// The file that --output names, opened for rows of `columns` (`recorder` stays empty when it names
// none). False, with the reason said on `err`, when it cannot be written or holds other columns.
bool OpenOutput(const std::string& path, std::unique_ptr<record::CsvRecorder>& recorder,
                std::ostream& err, record::CsvColumns columns = record::CsvColumns::kReadings);

// Whether standard error is a terminal, where a status line redrawn in place makes sense.
bool StatusToTerminal();

// "1:02:03" style elapsed time: hours only when there are any.
std::string ElapsedText(double seconds);

}  // namespace vevedo::cli
