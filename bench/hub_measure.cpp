// The real `vevedo-cli hub` measured from outside. This program plays the instrument on a
// pseudo-terminal published as Comm Port 1, starts the hub on it with a TCP endpoint, connects
// clients and prints:
//   latency    the time from a reading written by the instrument to its arrival at a client,
//              one reading at a time (median, 99th percentile, maximum)
//   cpu        the hub's processor time (utime + stime) at 80 readings a second with 3 clients
//   fan-out    readings a second reaching each of 10 clients while the instrument sends as fast
//              as the terminal takes them
//   stalled    what one reading client receives in the same flood alone, and beside a TCP client
//              and a program on the shared Comm Port 2 that never read
//
// Usage: hub_measure PATH/TO/vevedo-cli [SECONDS [PHASE...]]
//   SECONDS per phase (default 10); PHASE: latency, cpu, fan-out, stalled (default all), to look
//   at one phase under a profiler.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "line/pseudo_terminal.h"
#include "protocol/frame_crc.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using vevedo::protocol::Frame;

pid_t gHub = 0;  // ended with us, whatever happens

[[noreturn]] void Fail(const std::string& what) {
  if (gHub > 0) kill(gHub, SIGTERM);
  std::fprintf(stderr, "hub_measure: %s\n", what.c_str());
  std::exit(1);
}

int FreePort() {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    Fail("no free port");
  }
  close(probe);
  return ntohs(address.sin_port);
}

// A client of the hub; connects, retrying while the hub starts.
int Connect(int port) {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      return fd;
    }
    close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  Fail("cannot connect to the hub");
}

// Reads what is waiting; returns the number of end marks (whole frames) in it.
long ReadFrames(int fd) {
  char buffer[65536];
  long frames = 0;
  for (;;) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count <= 0) return frames;
    frames += std::count(buffer, buffer + count, '\r');
  }
}

// The hub's processor time in seconds, all its threads, to the nanosecond: the tick counts of
// /proc/PID/stat charge a whole tick to whoever runs when it strikes, which a process waking 80
// times a second in step with its feeder can hit or miss by far more than it uses.
double CpuSeconds(pid_t pid) {
  clockid_t clock{};
  timespec now{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &now) != 0) {
    Fail("cannot read the hub's processor time");
  }
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

bool WriteAll(int master, const Frame& frame) {
  std::size_t done = 0;
  while (done < frame.size()) {
    const ssize_t count = write(master, frame.data() + done, frame.size() - done);
    if (count > 0) {
      done += static_cast<std::size_t>(count);
      continue;
    }
    pollfd writable{master, POLLOUT, 0};
    if (poll(&writable, 1, 1000) <= 0) return false;
  }
  return true;
}

Frame Reading(long i) { return vevedo::protocol::BuildFrame("Flow" + std::to_string(i % 1000)); }

// A client the hub serves already. It listens before it opens the instrument (and opening a
// serial port empties what waits on it), and a connection counts only once the hub has taken
// it: readings go until one comes through.
int ConnectServed(int port, int master) {
  const int client = Connect(port);
  for (int attempt = 0; attempt < 50; ++attempt) {
    WriteAll(master, Reading(attempt));
    pollfd readable{client, POLLIN, 0};
    if (poll(&readable, 1, 200) > 0 && ReadFrames(client) > 0) {
      // Readings written meanwhile may still be on their way.
      while (poll(&readable, 1, 200) > 0 && ReadFrames(client) > 0) {
      }
      return client;
    }
  }
  Fail("the hub passes on no reading");
}

struct Flood {
  long written = 0;
  std::vector<long> received;
};

// The instrument sends as fast as the terminal takes for `seconds` while `readers` read.
Flood RunFlood(int master, const std::vector<int>& readers, double seconds) {
  Flood flood;
  flood.received.assign(readers.size(), 0);
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  std::vector<pollfd> watch;
  for (int fd : readers) watch.push_back({fd, POLLIN, 0});
  watch.push_back({master, POLLOUT, 0});
  const Frame frame = Reading(42);
  while (Clock::now() < end) {
    if (poll(watch.data(), watch.size(), 100) < 0) Fail("poll");
    for (std::size_t i = 0; i < readers.size(); ++i) {
      if (watch[i].revents & POLLIN) flood.received[i] += ReadFrames(readers[i]);
    }
    if (watch.back().revents & POLLOUT) {
      // Whole frames only, so the instrument's stream stays well formed.
      if (write(master, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size())) {
        ++flood.written;
      }
    }
  }
  return flood;
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) Fail("usage: hub_measure PATH/TO/vevedo-cli [SECONDS [PHASE...]]");
  const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
  const std::vector<std::string> phases(argv + std::min(argc, 3), argv + argc);
  const auto runs = [&phases](const std::string& phase) {
    return phases.empty() || std::find(phases.begin(), phases.end(), phase) != phases.end();
  };
  signal(SIGPIPE, SIG_IGN);
  char folder[] = "/tmp/hub_measure.XXXXXX";
  if (mkdtemp(folder) == nullptr) Fail("no scratch folder");
  setenv("XDG_CONFIG_HOME", folder, 1);
  const std::string ports = std::string(folder) + "/vevedo/ports";

  vevedo::line::PseudoTerminal line(vevedo::line::PseudoTerminal::Slave::kHeld);
  if (!line.Ready()) Fail(line.Error());
  vevedo::line::PublishedLink link(ports, 1, line.SlavePath());
  if (!link.Made()) Fail(link.Error());

  const int port = FreePort();
  const std::string listen = "127.0.0.1:" + std::to_string(port);
  std::vector<std::string> arguments{argv[1],    "hub",  "--port",  "1",
                                     "--listen", listen, "--share", "2"};
  std::vector<char*> argvHub;
  for (std::string& argument : arguments) argvHub.push_back(argument.data());
  argvHub.push_back(nullptr);
  pid_t hub = 0;
  if (posix_spawn(&hub, argv[1], nullptr, nullptr, argvHub.data(), environ) != 0) {
    Fail("cannot start the hub");
  }
  gHub = hub;
  const int master = line.Master();

  // Latency, one reading at a time.
  if (runs("latency")) {
    const int client = ConnectServed(port, master);
    std::vector<double> micros;
    for (long i = 0; i < 2000; ++i) {
      const auto start = Clock::now();
      if (!WriteAll(master, Reading(i))) Fail("the terminal takes nothing");
      long got = 0;
      while (got == 0) {
        pollfd readable{client, POLLIN, 0};
        if (poll(&readable, 1, 2000) <= 0) Fail("reading " + std::to_string(i) + " never arrived");
        got = ReadFrames(client);
      }
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::printf("latency    median %.0f us, p99 %.0f us, max %.0f us (%zu readings)\n",
                Percentile(micros, 0.5), Percentile(micros, 0.99), Percentile(micros, 1.0),
                micros.size());
    close(client);
  }

  // Processor time at 80 readings a second, 3 clients.
  if (runs("cpu")) {
    std::vector<int> clients;
    for (int i = 0; i < 3; ++i) clients.push_back(Connect(port));
    const double before = CpuSeconds(hub);
    const auto start = Clock::now();
    long sent = 0;
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
      const auto due = start + std::chrono::microseconds(12500 * sent);
      std::this_thread::sleep_until(due);
      WriteAll(master, Reading(sent++));
      for (int fd : clients) ReadFrames(fd);
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = 100.0 * (CpuSeconds(hub) - before) / elapsed;
    std::printf("cpu        %.2f %% of one core at %.0f readings/s, 3 clients, %.0f s\n", cpu,
                static_cast<double>(sent) / elapsed, elapsed);
    for (int fd : clients) close(fd);
  }

  // Fan-out to 10 clients.
  if (runs("fan-out")) {
    std::vector<int> clients;
    for (int i = 0; i < 10; ++i) clients.push_back(Connect(port));
    const Flood flood = RunFlood(master, clients, seconds);
    const long least = *std::min_element(flood.received.begin(), flood.received.end());
    std::printf("fan-out    %.0f readings/s sent, %.0f readings/s to each of 10 clients (least)\n",
                static_cast<double>(flood.written) / seconds, static_cast<double>(least) / seconds);
    for (int fd : clients) close(fd);
  }

  // A reading client alone, and beside two that never read: a TCP client (let go once 64 KiB
  // wait for it) and a program holding the shared Comm Port 2 open (which stays, losing its
  // oldest frames), once the system's buffers for them are full. Alone and beside in turn, three
  // times, so that the machine's drift shows.
  if (runs("stalled")) {
    const int reader = Connect(port);
    const std::string comPort2 = ports + "/com2";
    double alone = 0;
    double beside = 0;
    std::string rounds;
    for (int round = 0; round < 3; ++round) {
      const long readAlone = RunFlood(master, {reader}, seconds / 3).received[0];
      const int stalled = Connect(port);
      const int size = 4096;
      setsockopt(stalled, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
      const int held = open(comPort2.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      if (held < 0) Fail("cannot open Comm Port 2");
      // Until the system's buffers for the two are full they are readers like any other.
      RunFlood(master, {reader}, 1.0);
      const long readBeside = RunFlood(master, {reader}, seconds / 3).received[0];
      close(held);
      close(stalled);
      rounds += " " + std::to_string(std::lround(readAlone / (seconds / 3))) + "/" +
                std::to_string(std::lround(readBeside / (seconds / 3)));
      alone += static_cast<double>(readAlone);
      beside += static_cast<double>(readBeside);
    }
    std::printf(
        "stalled   %s readings/s alone/beside two clients that never read: %.1f %% less beside "
        "them\n",
        rounds.c_str(), 100.0 * (1.0 - beside / std::max(1.0, alone)));
    close(reader);
  }

  kill(hub, SIGTERM);
  int status = 0;
  waitpid(hub, &status, 0);
  std::printf("hub ended  %s\n",
              WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "exit 0" : "badly");
  return 0;
}
