#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system.h"
#include "protocol/instrument_state.h"

namespace vevedo::record {

// One valid "Flow" reply with what the instrument last reported around it. Names are empty and
// the set point is absent where the instrument has not reported them (a meter has no set point
// and no valve).
struct Reading {
  std::chrono::system_clock::time_point time;  // wall clock, written in UTC
  double elapsedSeconds = 0;                   // since the start of the run, monotonic
  double flow = 0;
  std::string unit;
  std::string gas;
  std::optional<double> setpoint;
  std::string valve;
  // The running total since the recording started, in its quantity ("sl"), when one is kept.
  std::optional<double> total = std::nullopt;
  std::string totalUnit = {};
};

// The reading the state holds after a "Flow" reply: its flow, with the unit, gas, set point and
// valve mode as last reported (names from the protocol's lists and the instrument's gas table).
// A meter records no set point and no valve.
Reading ReadingOf(const protocol::InstrumentState& state,
                  std::chrono::system_clock::time_point time, double elapsedSeconds);

inline constexpr std::string_view kCsvHeader = "time,elapsed_s,flow,unit,gas,setpoint,valve";
inline constexpr std::string_view kCsvTotalColumns = "total,total_unit";

// The columns of a recording: the readings alone, or with the running total at the end.
enum class CsvColumns { kReadings, kReadingsAndTotal };

std::string CsvHeader(CsvColumns columns);

// The reading as one CSV line (no line end): time as ISO 8601 UTC with milliseconds and "Z",
// elapsed seconds with three decimals, numbers with "." whatever the locale, names quoted only
// when they hold a comma, a quote or a line break. The total's fields stay empty where the
// reading has none.
std::string CsvRow(const Reading& reading, CsvColumns columns = CsvColumns::kReadings);

// Writes readings as CSV, one flushed line each, so that a run killed at any moment leaves a valid
// file up to its last row. An existing file is appended to without a second header, and only if
// its header is the one this recording writes: a file of mixed columns would not read back. The
// first
// failure (disk full, file removed or replaced, no permission) stops the recording for good and is
// kept as the reason; nothing is written after it.
class CsvRecorder {
 public:
  // Opens `path` for appending; on failure returns nullptr and sets `error` to the reason.
  static std::unique_ptr<CsvRecorder> OpenFile(const std::string& path, std::string& error,
                                               CsvColumns columns = CsvColumns::kReadings);
  // Writes to a stream the caller owns (standard output, say), header first.
  static std::unique_ptr<CsvRecorder> OnStream(std::FILE* stream,
                                               CsvColumns columns = CsvColumns::kReadings);

  ~CsvRecorder();
  CsvRecorder(const CsvRecorder&) = delete;
  CsvRecorder& operator=(const CsvRecorder&) = delete;

  // False once writing has failed; the reason is in Error().
  bool Write(const Reading& reading);
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }
  const std::string& Path() const { return path_; }
  long long Rows() const { return rows_; }

 private:
  CsvRecorder(std::FILE* stream, bool owned, std::string path, CsvColumns columns);
  bool WriteLine(std::string line);
  bool StillTheSameFile();

  std::FILE* stream_;
  bool owned_;
  CsvColumns columns_;
  std::string path_;
  std::string error_;
  long long rows_ = 0;
  std::optional<platform::FileIdentity> identity_;  // none where the system cannot tell
};

}  // namespace vevedo::record
