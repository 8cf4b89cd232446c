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

// The first line of a file, without its line end; a line longer than any header is cut, which
// is enough to tell it from one.
std::string FirstLine(std::FILE* stream) {
  std::fseek(stream, 0, SEEK_SET);
  std::array<char, 256> buffer{};
  if (std::fgets(buffer.data(), static_cast<int>(buffer.size()), stream) == nullptr) return {};
  std::string line(buffer.data());
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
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

std::string CsvHeader(CsvColumns columns) {
  std::string header(kCsvHeader);
  if (columns == CsvColumns::kReadingsAndTotal) {
    header += ',';
    header += kCsvTotalColumns;
  }
  return header;
}

std::string CsvRow(const Reading& reading, CsvColumns columns) {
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
  if (columns == CsvColumns::kReadingsAndTotal) {
    row += ',';
    if (reading.total) row += protocol::ShortestNumber(*reading.total);
    row += ',';
    row += Field(reading.totalUnit);
  }
  return row;
}

std::unique_ptr<CsvRecorder> CsvRecorder::OpenFile(const std::string& path, std::string& error,
                                                   CsvColumns columns) {
  // Read as well as append: an existing file's header decides whether rows may join it.
  std::FILE* stream = std::fopen(path.c_str(), "a+b");
  if (stream == nullptr) {
    error = std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<CsvRecorder> recorder(new CsvRecorder(stream, true, path, columns));
  const std::string header = CsvHeader(columns);
  std::fseek(stream, 0, SEEK_END);
  const long size = std::ftell(stream);
  if (size == 0 && !recorder->WriteLine(header)) {
    error = recorder->Error();
    return nullptr;
  }
  if (size > 0) {
    std::string existing = FirstLine(stream);
    if (existing != header) {
      error = "it holds other columns than this recording writes (";
      error += header;
      error += "): append to a file with the same columns, or name another";
      return nullptr;
    }
    std::fseek(stream, 0, SEEK_END);  // a write after a read needs a seek between them
  }
  return recorder;
}

std::unique_ptr<CsvRecorder> CsvRecorder::OnStream(std::FILE* stream, CsvColumns columns) {
  std::unique_ptr<CsvRecorder> recorder(new CsvRecorder(stream, false, {}, columns));
  recorder->WriteLine(CsvHeader(columns));
  return recorder;
}

CsvRecorder::CsvRecorder(std::FILE* stream, bool owned, std::string path, CsvColumns columns)
    : stream_(stream),
      owned_(owned),
      columns_(columns),
      path_(std::move(path)),
      identity_(owned ? platform::IdentityOf(stream) : std::nullopt) {}

CsvRecorder::~CsvRecorder() {
  if (owned_ && stream_ != nullptr) std::fclose(stream_);
}

bool CsvRecorder::Write(const Reading& reading) {
  if (Failed()) return false;
  if (!WriteLine(CsvRow(reading, columns_))) return false;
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
