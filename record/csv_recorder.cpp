#include "record/csv_recorder.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

#include "platform/system.h"
#include "protocol/choice_names.h"
#include "protocol/format_reading.h"

namespace vevedo::record {
namespace {

std::string UtcTime(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto sinceEpoch = time.time_since_epoch();
  const auto wholeSeconds = floor<seconds>(sinceEpoch);
  const auto millis = duration_cast<milliseconds>(sinceEpoch - wholeSeconds).count();
  const std::time_t t = static_cast<std::time_t>(wholeSeconds.count());
  std::tm utc{};
#if defined(_WIN32)
  gmtime_s(&utc, &t);
#else
  gmtime_r(&t, &utc);
#endif
  std::array<char, 96> buffer{};  // room for any int the fields could hold
  std::snprintf(buffer.data(), buffer.size(), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ",
                utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                utc.tm_sec, static_cast<int>(millis));
  return buffer.data();
}

// A name as the instrument sent it may hold anything; quote it when CSV needs that.
std::string Field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

}  // namespace

Reading ReadingOf(const protocol::InstrumentState& state,
                  std::chrono::system_clock::time_point time, double elapsedSeconds) {
  Reading reading;
  reading.time = time;
  reading.elapsedSeconds = elapsedSeconds;
  reading.flow = state.flow.value_or(0);
  reading.unit = protocol::NameAt(protocol::kUnitEntries, state.unit).value_or("");
  reading.gas = state.GasName().value_or("");
  if (state.isMeter != true) {
    reading.setpoint = state.setpoint;
    reading.valve = protocol::NameAt(protocol::kValveEntries, state.valve).value_or("");
  }
  return reading;
}

std::string CsvRow(const Reading& reading) {
  std::string row = UtcTime(reading.time);
  row += ',';
  row += protocol::FormatFixed(reading.elapsedSeconds, 1, 3, '.');
  row += ',';
  row += protocol::ShortestNumber(reading.flow);
  row += ',';
  row += Field(reading.unit);
  row += ',';
  row += Field(reading.gas);
  row += ',';
  if (reading.setpoint) row += protocol::ShortestNumber(*reading.setpoint);
  row += ',';
  row += Field(reading.valve);
  return row;
}

std::unique_ptr<CsvRecorder> CsvRecorder::OpenFile(const std::string& path, std::string& error) {
  std::FILE* stream = std::fopen(path.c_str(), "ab");
  if (stream == nullptr) {
    error = std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<CsvRecorder> recorder(new CsvRecorder(stream, true, path));
  std::fseek(stream, 0, SEEK_END);
  if (std::ftell(stream) == 0 && !recorder->WriteLine(std::string(kCsvHeader))) {
    error = recorder->Error();
    return nullptr;
  }
  return recorder;
}

std::unique_ptr<CsvRecorder> CsvRecorder::OnStream(std::FILE* stream) {
  std::unique_ptr<CsvRecorder> recorder(new CsvRecorder(stream, false, {}));
  recorder->WriteLine(std::string(kCsvHeader));
  return recorder;
}

CsvRecorder::CsvRecorder(std::FILE* stream, bool owned, std::string path)
    : stream_(stream),
      owned_(owned),
      path_(std::move(path)),
      identity_(owned ? platform::IdentityOf(stream) : std::nullopt) {}

CsvRecorder::~CsvRecorder() {
  if (owned_ && stream_ != nullptr) std::fclose(stream_);
}

bool CsvRecorder::Write(const Reading& reading) {
  if (Failed()) return false;
  if (!WriteLine(CsvRow(reading))) return false;
  ++rows_;
  return true;
}

bool CsvRecorder::WriteLine(std::string line) {
  if (Failed()) return false;
  line += '\n';
  errno = 0;
  const bool written =
      std::fwrite(line.data(), 1, line.size(), stream_) == line.size() && std::fflush(stream_) == 0;
  if (!written) {
    error_ = errno != 0 ? std::strerror(errno) : "write failed";
    return false;
  }
  if (!StillTheSameFile()) {
    error_ = "the file was removed or replaced";
    return false;
  }
  return true;
}

// Rows written to a file that no longer has a name are lost when the run ends, so a recording
// whose file was deleted or moved away stops and says so.
bool CsvRecorder::StillTheSameFile() {
  if (!owned_ || !identity_) return true;
  return platform::IdentityOf(path_) == identity_;
}

}  // namespace vevedo::record
