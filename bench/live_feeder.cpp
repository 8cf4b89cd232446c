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

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench/flow_frames.h"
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

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "live_feeder: %s: %s\n", what.c_str(), std::strerror(errno));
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

// Bytes in the terminal that the program has not read yet.
long long UnreadBytes(int slave) {
  int unread = 0;
  if (ioctl(slave, FIONREAD, &unread) != 0) return 0;
  return unread;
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

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  int port = 1;
  std::vector<Phase> phases;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--ports-dir" && i + 1 < argc) {
      folder = argv[++i];
    } else if (arg == "--port" && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else if (Phase phase; ParsePhase(arg, phase)) {
      phases.push_back(phase);
    } else {
      std::fprintf(stderr,
                   "usage: live_feeder --ports-dir DIR [--port N] RATE:SECONDS|idle:SECONDS|"
                   "flood:SECONDS|start:SECONDS|count:N...\n");
      return 2;
    }
  }
  if (folder.empty() || phases.empty()) {
    std::fprintf(stderr, "live_feeder: a ports folder and at least one phase are needed\n");
    return 2;
  }
  std::signal(SIGINT, OnStop);
  std::signal(SIGTERM, OnStop);
  std::signal(SIGPIPE, SIG_IGN);

  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) Fail("pseudo-terminal");
  const std::string slavePath = ptsname(master);
  // Held open: the program's reads and closes never hang the line up, and the bytes it has not
  // read yet can be counted here.
  const int slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios raw{};
  if (slave < 0 || tcgetattr(slave, &raw) != 0) Fail(slavePath);
  cfmakeraw(&raw);
  if (tcsetattr(slave, TCSANOW, &raw) != 0) Fail(slavePath);
  if (fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK) != 0) Fail("non-blocking");
  std::filesystem::create_directories(folder);
  const std::string link = folder + "/com" + std::to_string(port);
  unlink(link.c_str());
  if (symlink(slavePath.c_str(), link.c_str()) != 0) Fail(link);

  vevedo::sim::SimOptions options;
  options.flowRateHz = vevedo::sim::InstrumentModel::kMinFlowRateHz;
  vevedo::sim::InstrumentModel model(options);
  const std::vector<Bytes> flows = vevedo::bench::FlowFrames();
  Bytes flood;
  for (const Bytes& frame : flows) flood.insert(flood.end(), frame.begin(), frame.end());

  const Clock::time_point start = Clock::now();
  const auto seconds = [start] {
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  Bytes pending;
  std::uint8_t input[512];
  std::size_t next = 0;
  for (const Phase& phase : phases) {
    if (gStop) break;
    std::printf("begin %s\n", phase.name.c_str());
    std::fflush(stdout);
    const double begin = seconds();
    long long written = 0;
    double answered = -1;
    long long left = -1;  // count phase: bytes written or waiting, at the last progress
    double progressed = 0;
    for (;;) {
      const double now = seconds() - begin;
      if (gStop) break;
      if (phase.count > 0) {
        const long long waiting = UnreadBytes(slave) + static_cast<long long>(pending.size());
        const long long remaining =
            (phase.count - written) * static_cast<long long>(flows.front().size()) + waiting;
        if (remaining == 0) break;
        if (left < 0 || remaining < left) {
          left = remaining;
          progressed = now;
        } else if (now - progressed > kStallSeconds) {
          break;
        }
      } else if (phase.start ? (answered >= 0 && now - answered >= phase.seconds) || now > 120
                             : now >= phase.seconds) {
        break;
      }
      const Bytes replies = WithoutFlow(model.AdvanceTo(seconds()));
      if (!replies.empty() && answered < 0) answered = now;
      pending.insert(pending.end(), replies.begin(), replies.end());
      if (phase.flood) {
        // Until the terminal is full; whole frames only, so the count of frames written is exact.
        Flush(master, pending);
        while (pending.empty()) {
          pending = flood;
          written += static_cast<long long>(flows.size());
          Flush(master, pending);
        }
      } else if (phase.count > 0) {
        // A hundred frames at a time, so the terminal is kept full without a write per frame.
        Flush(master, pending);
        while (pending.empty() && written < phase.count) {
          for (int i = 0; i < 100 && written < phase.count; ++i, ++written) {
            const Bytes& frame = flows[next++ % flows.size()];
            pending.insert(pending.end(), frame.begin(), frame.end());
          }
          Flush(master, pending);
        }
      } else if (phase.rate > 0) {
        while (static_cast<double>(written) < now * phase.rate) {
          const Bytes& frame = flows[next++ % flows.size()];
          pending.insert(pending.end(), frame.begin(), frame.end());
          ++written;
        }
      }
      Flush(master, pending);
      double wait = 0.1;
      if (phase.rate > 0) wait = (static_cast<double>(written) / phase.rate) - now;
      pollfd watch{master, static_cast<short>(POLLIN | (pending.empty() ? 0 : POLLOUT)), 0};
      const int timeout = static_cast<int>(std::clamp(wait * 1000.0, 0.0, 100.0));
      const bool filling = (phase.flood || phase.count > 0) && !pending.empty();
      if (poll(&watch, 1, filling ? 100 : timeout) < 0 && errno != EINTR) {
        Fail("poll");
      }
      for (;;) {
        const ssize_t count = read(master, input, sizeof input);
        if (count <= 0) break;
        model.Receive(std::span(input, static_cast<std::size_t>(count)));
      }
    }
    const double elapsed = seconds() - begin;
    // Bytes the program has not taken yet, turned into whole flow frames (all the same size).
    const long long frameBytes = static_cast<long long>(flows.front().size());
    const long long waiting =
        (UnreadBytes(slave) + static_cast<long long>(pending.size())) / frameBytes;
    std::printf("end %s written=%lld consumed=%lld seconds=%.3f\n", phase.name.c_str(), written,
                std::max(0LL, written - waiting), elapsed);
    std::fflush(stdout);
  }
  unlink(link.c_str());
  close(slave);
  close(master);
  return 0;
}
