// The instrument end of a pseudo-terminal for measuring the program from outside: the simulated
// instrument answers every command (so "?Sync" brings the whole configuration and the main window
// comes up), while the "Flow" readings come from a schedule of phases given on the command line
// instead of the instrument's own clock:
//
//   live_feeder --ports-dir DIR --port N PHASE...
//
// PHASE is NAME:SECONDS, NAME being a number of readings a second ("80:20"), "idle" (no
// readings), "flood" (readings as fast as the pseudo-terminal takes them) or "start" (no readings,
// until SECONDS after the program's first command was answered, at most two minutes); or it is
// "count:N": N readings as fast as the pseudo-terminal takes them, ending once the program has
// read the last one (or has read nothing for half a minute). At the start
// and end of each phase a line goes to standard output, so a script can sample the program's
// counters at the same moments:
//
//   begin NAME
//   end NAME written=FRAMES consumed=FRAMES seconds=S
//
// `consumed` leaves out the frames still waiting in the terminal, unread by the program. The
// feeder stops after the last phase, or on SIGINT/SIGTERM.

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bench/flow_frames.h"
#include "line/pseudo_terminal.h"
#include "protocol/frame_crc.h"
#include "sim/instrument_model.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t gStop = 0;
extern "C" void OnStop(int) { gStop = 1; }

struct Phase {
  std::string name;
  double seconds = 0;
  double rate = 0;  // readings a second; 0 idle
  bool flood = false;
  bool start = false;   // no readings; ends `seconds` after the first answer to a command
  long long count = 0;  // this many readings as fast as they are taken, then ends
};

// The program stopped reading: a count phase gives up after this long without progress.
constexpr double kStallSeconds = 30;

[[noreturn]] void Quit(const std::string& message) {
  std::fprintf(stderr, "live_feeder: %s\n", message.c_str());
  std::exit(1);
}

bool ParsePhase(std::string_view text, Phase& phase) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  phase.name = std::string(text.substr(0, colon));
  char* end = nullptr;
  const std::string seconds(text.substr(colon + 1));
  phase.seconds = std::strtod(seconds.c_str(), &end);
  if (end == seconds.c_str() || *end != '\0' || phase.seconds <= 0) return false;
  if (phase.name == "idle") return true;
  if (phase.name == "start") {
    phase.start = true;
    return true;
  }
  if (phase.name == "flood") {
    phase.flood = true;
    return true;
  }
  if (phase.name == "count") {
    phase.count = static_cast<long long>(phase.seconds);
    return static_cast<double>(phase.count) == phase.seconds;
  }
  phase.rate = std::strtod(phase.name.c_str(), &end);
  return end != phase.name.c_str() && *end == '\0' && phase.rate > 0;
}

// The instrument's own readings are left out: the schedule alone decides how many there are.
Bytes WithoutFlow(const Bytes& bytes) {
  Bytes kept;
  auto begin = bytes.begin();
  while (begin != bytes.end()) {
    auto end = std::find(begin, bytes.end(), vevedo::protocol::kEndOfFrame);
    if (end != bytes.end()) ++end;
    const bool flow = end - begin >= 4 && std::equal(begin, begin + 4, "Flow");
    if (!flow) kept.insert(kept.end(), begin, end);
    begin = end;
  }
  return kept;
}

// Writes what the terminal takes now; the rest waits in `pending`.
void Flush(int master, Bytes& pending) {
  while (!pending.empty()) {
    const ssize_t written = write(master, pending.data(), pending.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // EAGAIN: full for now
    }
    pending.erase(pending.begin(), pending.begin() + written);
  }
}

struct Options {
  std::string folder;
  int port = 1;
  std::vector<Phase> phases;
};

// The command line; exits with 2 and the usage when it is not understood.
Options ParseArguments(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--ports-dir" && i + 1 < argc) {
      options.folder = argv[++i];
    } else if (arg == "--port" && i + 1 < argc) {
      options.port = std::atoi(argv[++i]);
    } else if (Phase phase; ParsePhase(arg, phase)) {
      options.phases.push_back(phase);
    } else {
      std::fprintf(stderr,
                   "usage: live_feeder --ports-dir DIR [--port N] RATE:SECONDS|idle:SECONDS|"
                   "flood:SECONDS|start:SECONDS|count:N...\n");
      std::exit(2);
    }
  }
  if (options.folder.empty() || options.phases.empty()) {
    std::fprintf(stderr, "live_feeder: a ports folder and at least one phase are needed\n");
    std::exit(2);
  }
  return options;
}

// The instrument's end of the line: the simulated instrument answers commands, the schedule
// supplies the readings.
class Feeder {
 public:
  explicit Feeder(const vevedo::line::PseudoTerminal& terminal)
      : terminal_(terminal), model_(Quiet()), flows_(vevedo::bench::FlowFrames()) {
    for (const Bytes& frame : flows_) flood_.insert(flood_.end(), frame.begin(), frame.end());
  }

  // Runs one phase and prints its begin and end lines.
  void Run(const Phase& phase) {
    std::printf("begin %s\n", phase.name.c_str());
    std::fflush(stdout);
    const double begin = Seconds();
    written_ = 0;
    answered_ = -1;
    left_ = -1;
    progressed_ = 0;
    for (;;) {
      const double now = Seconds() - begin;
      if (gStop || Over(phase, now)) break;
      const Bytes replies = WithoutFlow(model_.AdvanceTo(Seconds()));
      if (!replies.empty() && answered_ < 0) answered_ = now;
      pending_.insert(pending_.end(), replies.begin(), replies.end());
      Fill(phase, now);
      Flush(terminal_.Master(), pending_);
      WaitAndReceive(phase, now);
    }
    // Bytes the program has not taken yet, turned into whole flow frames (all the same size).
    const long long waiting = Waiting() / FrameBytes();
    std::printf("end %s written=%lld consumed=%lld seconds=%.3f\n", phase.name.c_str(), written_,
                std::max(0LL, written_ - waiting), Seconds() - begin);
    std::fflush(stdout);
  }

 private:
  static vevedo::sim::SimOptions Quiet() {
    vevedo::sim::SimOptions options;
    options.flowRateHz = vevedo::sim::InstrumentModel::kMinFlowRateHz;
    return options;
  }

  double Seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }
  long long FrameBytes() const { return static_cast<long long>(flows_.front().size()); }
  long long Waiting() const {
    return terminal_.UnreadBytes() + static_cast<long long>(pending_.size());
  }

  bool Over(const Phase& phase, double now) {
    if (phase.count > 0) {
      const long long remaining = (phase.count - written_) * FrameBytes() + Waiting();
      if (remaining == 0) return true;
      if (left_ < 0 || remaining < left_) {
        left_ = remaining;
        progressed_ = now;
        return false;
      }
      return now - progressed_ > kStallSeconds;
    }
    if (phase.start) return (answered_ >= 0 && now - answered_ >= phase.seconds) || now > 120;
    return now >= phase.seconds;
  }

  void Queue(int frames) {
    for (int i = 0; i < frames; ++i, ++written_) {
      const Bytes& frame = flows_[next_++ % flows_.size()];
      pending_.insert(pending_.end(), frame.begin(), frame.end());
    }
  }

  void Fill(const Phase& phase, double now) {
    const int master = terminal_.Master();
    if (phase.flood) {
      // Until the terminal is full; whole frames only, so the count of frames written is exact.
      Flush(master, pending_);
      while (pending_.empty()) {
        pending_ = flood_;
        written_ += static_cast<long long>(flows_.size());
        Flush(master, pending_);
      }
    } else if (phase.count > 0) {
      // A hundred frames at a time, so the terminal is kept full without a write per frame.
      Flush(master, pending_);
      while (pending_.empty() && written_ < phase.count) {
        Queue(static_cast<int>(std::min<long long>(100, phase.count - written_)));
        Flush(master, pending_);
      }
    } else if (phase.rate > 0) {
      while (static_cast<double>(written_) < now * phase.rate) Queue(1);
    }
  }

  void WaitAndReceive(const Phase& phase, double now) {
    const int master = terminal_.Master();
    double wait = 0.1;
    if (phase.rate > 0) wait = (static_cast<double>(written_) / phase.rate) - now;
    pollfd watch{master, static_cast<short>(POLLIN | (pending_.empty() ? 0 : POLLOUT)), 0};
    const int timeout = static_cast<int>(std::clamp(wait * 1000.0, 0.0, 100.0));
    const bool filling = (phase.flood || phase.count > 0) && !pending_.empty();
    if (poll(&watch, 1, filling ? 100 : timeout) < 0 && errno != EINTR) {
      Quit(std::string("poll: ") + std::strerror(errno));
    }
    for (;;) {
      const ssize_t count = read(master, input_, sizeof input_);
      if (count <= 0) break;
      model_.Receive(std::span(input_, static_cast<std::size_t>(count)));
    }
  }

  const vevedo::line::PseudoTerminal& terminal_;
  vevedo::sim::InstrumentModel model_;
  const std::vector<Bytes> flows_;
  Bytes flood_;
  Bytes pending_;
  std::uint8_t input_[512];
  std::size_t next_ = 0;
  const Clock::time_point start_ = Clock::now();
  long long written_ = 0;
  double answered_ = -1;
  long long left_ = -1;  // count phase: bytes written or waiting, at the last progress
  double progressed_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseArguments(argc, argv);
  std::signal(SIGINT, OnStop);
  std::signal(SIGTERM, OnStop);
  std::signal(SIGPIPE, SIG_IGN);

  // The slave held open: the program's reads and closes never hang the line up, and the bytes it
  // has not read yet can be counted here.
  const vevedo::line::PseudoTerminal terminal(vevedo::line::PseudoTerminal::Slave::kHeld);
  if (!terminal.Ready()) Quit(terminal.Error());
  const vevedo::line::PublishedLink link(options.folder, options.port, terminal.SlavePath());
  if (!link.Made()) Quit(link.Error());

  Feeder feeder(terminal);
  for (const Phase& phase : options.phases) {
    if (gStop) break;
    feeder.Run(phase);
  }
  return 0;
}
