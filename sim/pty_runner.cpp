#include "sim/pty_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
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
#include <filesystem>
#include <string>
#include <vector>

#include "platform/port_names.h"
#include "protocol/frame_crc.h"
#include "sim/chunker.h"
#include "sim/instrument_model.h"

namespace vevedo::sim {

namespace {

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

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The link "comN" -> pseudo-terminal; removed when the runner stops, unless someone has since
// put another link of the same name in its place.
class PublishedLink {
 public:
  PublishedLink(std::string path, std::string target)
      : path_(std::move(path)), target_(std::move(target)) {}
  PublishedLink(const PublishedLink&) = delete;
  PublishedLink& operator=(const PublishedLink&) = delete;
  ~PublishedLink() {
    std::error_code error;
    if (std::filesystem::read_symlink(path_, error) == target_) unlink(path_.c_str());
  }

 private:
  std::string path_;
  std::string target_;
};

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

bool MakeRaw(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return false;
  cfmakeraw(&settings);
  cfsetispeed(&settings, B9600);
  cfsetospeed(&settings, B9600);
  settings.c_cflag &= ~static_cast<tcflag_t>(PARENB | CSTOPB | CSIZE | CRTSCTS);
  settings.c_cflag |= CS8 | CLOCAL | CREAD;
  return tcsetattr(fd, TCSANOW, &settings) == 0;
}

// Puts the link in place in one step, replacing a stale one; anything else by that name stays.
bool Publish(const std::string& folder, const std::string& link, const std::string& target,
             std::string& error) {
  std::error_code code;
  std::filesystem::create_directories(folder, code);
  if (code) {
    error = "cannot create " + folder + ": " + code.message();
    return false;
  }
  struct stat info {};
  if (lstat(link.c_str(), &info) == 0 && !S_ISLNK(info.st_mode)) {
    error = link + " exists and is not a link; leaving it alone";
    return false;
  }
  const std::string temporary = link + ".new" + std::to_string(getpid());
  unlink(temporary.c_str());
  if (symlink(target.c_str(), temporary.c_str()) != 0) {
    error = SystemError("cannot create " + temporary);
    return false;
  }
  if (rename(temporary.c_str(), link.c_str()) != 0) {
    error = SystemError("cannot create " + link);
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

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

struct Piece {
  double due;
  std::vector<std::uint8_t> bytes;
};

}  // namespace

int RunOnPseudoTerminal(const CommandLine& line, std::ostream& out, std::ostream& err) {
  CatchStopSignals();

  const FileDescriptor master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (master.get() < 0 || grantpt(master.get()) != 0 || unlockpt(master.get()) != 0) {
    err << "vevedo-sim: " << SystemError("cannot open a pseudo-terminal") << '\n';
    return 1;
  }
  const char* slaveName = ptsname(master.get());
  if (slaveName == nullptr) {
    err << "vevedo-sim: " << SystemError("cannot name the pseudo-terminal") << '\n';
    return 1;
  }
  const std::string slavePath = slaveName;
  // Held open for the whole run: with no slave left open the master reports hang-up without
  // end, and poll() would spin whenever the program closes its port.
  const FileDescriptor slave(open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (slave.get() < 0 || !MakeRaw(slave.get())) {
    err << "vevedo-sim: " << SystemError("cannot set up " + slavePath) << '\n';
    return 1;
  }
  const int flags = fcntl(master.get(), F_GETFL);
  if (flags < 0 || fcntl(master.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
    err << "vevedo-sim: " << SystemError("cannot make the line non-blocking") << '\n';
    return 1;
  }

  const SimOptions& options = line.sim;
  const std::string folder = line.portsDir.empty() ? platform::PortNamesFolder() : line.portsDir;
  const std::string linkPath = folder + "/com" + std::to_string(options.portNumber);
  std::string error;
  if (!Publish(folder, linkPath, slavePath, error)) {
    err << "vevedo-sim: " << error << '\n';
    return 1;
  }
  const PublishedLink published(linkPath, slavePath);

  InstrumentModel model(options);
  Chunker chunker(options.seed ^ 0xC2B2AE3D27D4EB4FULL);
  out << "vevedo-sim: " << (options.kind == InstrumentKind::kMeter ? "meter" : "controller")
      << " on port " << options.portNumber << ": " << linkPath << " -> " << slavePath << ", "
      << model.FlowRate() << " Flow readings a second" << std::endl;

  const auto start = std::chrono::steady_clock::now();
  const auto elapsed = [start] {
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
  // A real line carries 960 bytes a second (ten bits a byte at 9600 baud), so a burst such as
  // the ?Sync reply set reaches the program over a good part of a second, frame after frame,
  // never all at once as a pseudo-terminal would hand it over.
  constexpr double kSecondsPerByte = 10.0 / 9600.0;
  double lineFree = 0;
  std::deque<Piece> pending;
  const auto deliver = [&](std::vector<std::uint8_t> bytes, double now) {
    std::vector<std::vector<std::uint8_t>> pieces;
    if (options.faults.chunk) {
      pieces = chunker.Split(bytes);
    } else {
      auto begin = bytes.begin();
      while (begin != bytes.end()) {
        auto end = std::find(begin, bytes.end(), protocol::kEndOfFrame);
        if (end != bytes.end()) ++end;
        pieces.emplace_back(begin, end);
        begin = end;
      }
    }
    for (std::vector<std::uint8_t>& piece : pieces) {
      double due = std::max(now, lineFree);
      if (options.faults.chunk) due += chunker.NextGap();
      lineFree = due + static_cast<double>(piece.size()) * kSecondsPerByte;
      pending.push_back({due, std::move(piece)});
    }
  };

  std::array<std::uint8_t, 256> input{};
  while (gStopSignal == 0) {
    double now = elapsed();
    deliver(model.AdvanceTo(now), now);
    while (!pending.empty() && pending.front().due <= now) {
      WriteOrDrop(master.get(), pending.front().bytes);
      pending.pop_front();
    }
    if (model.HungUp() && pending.empty()) {
      out << "vevedo-sim: hanging up" << std::endl;
      break;
    }

    double next = model.NextEventTime();
    if (!pending.empty()) next = std::min(next, pending.front().due);
    // At least a millisecond, so a deadline a hair away never turns into a busy loop.
    const double wait = std::clamp(std::ceil((next - elapsed()) * 1000.0), 1.0, 1000.0);
    pollfd watch{master.get(), POLLIN, 0};
    const int ready = poll(&watch, 1, static_cast<int>(wait));
    if (ready < 0) {
      if (errno == EINTR) continue;
      err << "vevedo-sim: " << SystemError("poll") << '\n';
      return 1;
    }
    if ((watch.revents & POLLIN) != 0) {
      now = elapsed();
      deliver(model.AdvanceTo(now), now);
      for (;;) {
        const ssize_t count = read(master.get(), input.data(), input.size());
        if (count <= 0) break;
        model.Receive(std::span(input.data(), static_cast<std::size_t>(count)));
      }
    } else if ((watch.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      err << "vevedo-sim: the pseudo-terminal went away\n";
      return 1;
    }
  }
  if (gStopSignal != 0) out << "vevedo-sim: stopped by signal " << gStopSignal << std::endl;
  return 0;
}

}  // namespace vevedo::sim
