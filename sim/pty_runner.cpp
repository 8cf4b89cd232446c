#include "sim/pty_runner.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "line/pseudo_terminal.h"
#include "platform/port_names.h"
#include "protocol/frame_crc.h"
#include "sim/chunker.h"
#include "sim/instrument_model.h"

namespace vevedo::sim {

namespace {

using line::PseudoTerminal;
using line::PublishedLink;

volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void OnStopSignal(int signal) { gStopSignal = signal; }

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: poll() must return at once so the loop sees the signal.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Hands bytes to the line without waiting: what the pseudo-terminal cannot take now is lost,
// as it would be on a serial line that nobody reads.
void WriteOrDrop(int master, const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) return;
  ssize_t written;
  do {
    written = write(master, bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
}

// One line per command received: seconds since the start, a blank and the command text, bytes
// outside printable ASCII written as \xNN. Flushed at once, so a reader sees every command as it
// arrives.
class CommandLog {
 public:
  explicit CommandLog(const std::string& path)
      : stream_(path.empty() ? nullptr : std::fopen(path.c_str(), "a")) {}
  CommandLog(const CommandLog&) = delete;
  CommandLog& operator=(const CommandLog&) = delete;
  ~CommandLog() {
    if (stream_ != nullptr) std::fclose(stream_);
  }
  bool Open() const { return stream_ != nullptr; }
  void Write(double seconds, std::string_view text) const {
    if (stream_ == nullptr) return;
    std::string line;
    for (char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x20 && byte < 0x7F && c != '\\') {
        line += c;
      } else {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        line += escaped;
      }
    }
    std::fprintf(stream_, "%.3f %s\n", seconds, line.c_str());
    std::fflush(stream_);
  }

 private:
  std::FILE* stream_;
};

// A real line carries 960 bytes a second (ten bits a byte at 9600 baud), so a burst such as the
// ?Sync reply set reaches the program over a good part of a second, frame after frame, never all
// at once as a pseudo-terminal would hand it over. With the chunking fault, frames are cut into
// pieces with gaps between them instead.
class LineTiming {
 public:
  explicit LineTiming(const SimOptions& options)
      : chunk_(options.faults.chunk), chunker_(options.seed ^ 0xC2B2AE3D27D4EB4FULL) {}

  // Schedules bytes sent at `now` for the moments the line would carry them.
  void Send(std::vector<std::uint8_t> bytes, double now) {
    for (std::vector<std::uint8_t>& piece : Pieces(std::move(bytes))) {
      double due = std::max(now, lineFree_);
      if (chunk_) due += chunker_.NextGap();
      lineFree_ = due + static_cast<double>(piece.size()) * kSecondsPerByte;
      pending_.push_back({due, std::move(piece)});
    }
  }
  // Writes every piece that is due by `now`.
  void WriteDue(int master, double now) {
    while (!pending_.empty() && pending_.front().due <= now) {
      WriteOrDrop(master, pending_.front().bytes);
      pending_.pop_front();
    }
  }
  bool Idle() const { return pending_.empty(); }
  // When the next piece is due, or `later` when that is sooner or nothing waits.
  double NextDue(double later) const {
    return pending_.empty() ? later : std::min(later, pending_.front().due);
  }

 private:
  static constexpr double kSecondsPerByte = 10.0 / 9600.0;
  struct Piece {
    double due;
    std::vector<std::uint8_t> bytes;
  };

  std::vector<std::vector<std::uint8_t>> Pieces(std::vector<std::uint8_t> bytes) {
    if (chunk_) return chunker_.Split(bytes);
    std::vector<std::vector<std::uint8_t>> frames;
    auto begin = bytes.begin();
    while (begin != bytes.end()) {
      auto end = std::find(begin, bytes.end(), protocol::kEndOfFrame);
      if (end != bytes.end()) ++end;
      frames.emplace_back(begin, end);
      begin = end;
    }
    return frames;
  }

  bool chunk_;
  Chunker chunker_;
  double lineFree_ = 0;
  std::deque<Piece> pending_;
};

// Hands everything the program wrote to the instrument.
void ReceiveAll(int master, InstrumentModel& model) {
  std::array<std::uint8_t, 256> input{};
  for (;;) {
    const ssize_t count = read(master, input.data(), input.size());
    if (count <= 0) break;
    model.Receive(std::span(input.data(), static_cast<std::size_t>(count)));
  }
}

// Serves the instrument until a stop signal or its hang-up; 1 when the line fails.
int Serve(int master, InstrumentModel& model, LineTiming& line,
          const std::function<double()>& elapsed, std::ostream& out, std::ostream& err) {
  while (gStopSignal == 0) {
    double now = elapsed();
    line.Send(model.AdvanceTo(now), now);
    line.WriteDue(master, now);
    if (model.HungUp() && line.Idle()) {
      out << "vevedo-sim: hanging up" << std::endl;
      return 0;
    }
    const double next = line.NextDue(model.NextEventTime());
    // At least a millisecond, so a deadline a hair away never turns into a busy loop.
    const double wait = std::clamp(std::ceil((next - elapsed()) * 1000.0), 1.0, 1000.0);
    pollfd watch{master, POLLIN, 0};
    const int ready = poll(&watch, 1, static_cast<int>(wait));
    if (ready < 0) {
      if (errno == EINTR) continue;
      err << "vevedo-sim: " << SystemError("poll") << '\n';
      return 1;
    }
    if ((watch.revents & POLLIN) != 0) {
      now = elapsed();
      line.Send(model.AdvanceTo(now), now);
      ReceiveAll(master, model);
    } else if ((watch.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      err << "vevedo-sim: the pseudo-terminal went away\n";
      return 1;
    }
  }
  out << "vevedo-sim: stopped by signal " << gStopSignal << std::endl;
  return 0;
}

}  // namespace

int RunOnPseudoTerminal(const CommandLine& line, std::ostream& out, std::ostream& err) {
  CatchStopSignals();

  // The slave is held for the whole run: with none left open the master reports hang-up without
  // end, and poll() would spin whenever the program closes its port.
  const PseudoTerminal terminal(PseudoTerminal::Slave::kHeld);
  if (!terminal.Ready()) {
    err << "vevedo-sim: " << terminal.Error() << '\n';
    return 1;
  }
  const SimOptions& options = line.sim;
  const std::string folder = line.portsDir.empty() ? platform::PortNamesFolder() : line.portsDir;
  const PublishedLink published(folder, options.portNumber, terminal.SlavePath());
  if (!published.Made()) {
    err << "vevedo-sim: " << published.Error() << '\n';
    return 1;
  }

  InstrumentModel model(options);
  out << "vevedo-sim: " << (options.kind == InstrumentKind::kMeter ? "meter" : "controller")
      << " on port " << options.portNumber << ": " << published.Path() << " -> "
      << terminal.SlavePath() << ", " << model.FlowRate() << " Flow readings a second" << std::endl;

  const auto start = std::chrono::steady_clock::now();
  const std::function<double()> elapsed = [start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  const CommandLog commandLog(line.commandLog);
  if (!line.commandLog.empty()) {
    if (!commandLog.Open()) {
      err << "vevedo-sim: " << SystemError("cannot open " + line.commandLog) << '\n';
      return 1;
    }
    model.onCommand = [&](std::string_view text) { commandLog.Write(elapsed(), text); };
  }
  LineTiming timing(options);
  return Serve(terminal.Master(), model, timing, elapsed, out, err);
}

}  // namespace vevedo::sim
