// The instrument end of a pseudo-terminal for bench/trend_cpu.sh: publishes the slave as a port
// link, waits until the program has opened it and asked for the configuration, answers with a
// controller's configuration, then sends "Flow" replies at a steady rate for a time, or as fast
// as the program takes them for a number of readings.
//
// Usage: vevedo-trend-feed LINK (--rate HZ --seconds S | --fast --count N)
// Prints "feeding" when the readings start and "done N" when the last one is written.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "protocol/frame_crc.h"

namespace {

int master = -1;

// Everything the program wrote so far; returns true once `wanted` has been seen.
bool Drain(std::string& seen, std::string_view wanted) {
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(n));
    if (seen.size() > 4096) seen.erase(0, seen.size() - 64);
  }
  return !wanted.empty() && seen.find(wanted) != std::string::npos;
}

bool WriteAll(const vevedo::protocol::Frame& frame) {
  std::size_t done = 0;
  while (done < frame.size()) {
    const ssize_t n = ::write(master, frame.data() + done, frame.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    // The program has not taken what is there yet: wait until it does, reading what it writes.
    std::string ignored;
    Drain(ignored, {});
    pollfd wait{master, POLLOUT, 0};
    ::poll(&wait, 1, 100);
  }
  return true;
}

bool Send(const std::string& text) { return WriteAll(vevedo::protocol::BuildFrame(text)); }

// A flow around the set point with some noise, as a controller holds it.
std::string FlowText(long long i) {
  char text[32];
  const double flow = 25.0 + 0.4 * std::sin(static_cast<double>(i) * 0.05) + 0.03 * (i % 7);
  std::snprintf(text, sizeof text, "Flow%.2f", flow);
  return text;
}

timespec Add(timespec t, long long nanoseconds) {
  t.tv_nsec += nanoseconds;
  while (t.tv_nsec >= 1000000000L) {
    t.tv_nsec -= 1000000000L;
    ++t.tv_sec;
  }
  return t;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: vevedo-trend-feed LINK (--rate HZ --seconds S | --fast --count N)\n");
    return 2;
  }
  const std::string link = argv[1];
  double rate = 80;
  double seconds = 20;
  long long count = 0;
  bool fast = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--fast") {
      fast = true;
    } else if (i + 1 < argc && arg == "--rate") {
      rate = std::atof(argv[++i]);
    } else if (i + 1 < argc && arg == "--seconds") {
      seconds = std::atof(argv[++i]);
    } else if (i + 1 < argc && arg == "--count") {
      count = std::atoll(argv[++i]);
    } else {
      std::fprintf(stderr, "vevedo-trend-feed: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  if (rate <= 0 || rate > 1e6) rate = 80;

  master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::perror("vevedo-trend-feed: pseudo-terminal");
    return 1;
  }
  const char* slave = ptsname(master);
  const int fd = ::open(slave, O_RDWR | O_NOCTTY);
  if (fd >= 0) {
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    cfsetspeed(&tio, B9600);
    tcsetattr(fd, TCSANOW, &tio);
    ::close(fd);
  }
  ::unlink(link.c_str());
  if (::symlink(slave, link.c_str()) != 0) {
    std::perror("vevedo-trend-feed: link");
    return 1;
  }

  // The program's first frame on a new port is its configuration query.
  std::string seen;
  const vevedo::protocol::Frame sync = vevedo::protocol::BuildFrame("?Sync");
  const std::string syncText(sync.begin(), sync.end());
  while (!Drain(seen, syncText)) {
    pollfd wait{master, POLLIN, 0};
    ::poll(&wait, 1, 100);
  }
  for (const char* reply :
       {"Idsn FEED0000000001", "Vers02.31", "Gasm2", "Gasn0Air", "Gasn1Nitrogen", "Gasi2", "Unti17",
        "Outi1", "Fscl100", "Fsmx200", "Sini1", "Sinv25", "Vlvi1", "Type0"}) {
    Send(reply);
  }
  std::printf("feeding\n");
  std::fflush(stdout);

  long long sent = 0;
  if (fast) {
    for (; sent < count; ++sent) {
      if (!Send(FlowText(sent))) break;
    }
  } else {
    const long long total = std::llround(rate * seconds);
    const long long period = std::llround(1e9 / rate);
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (; sent < total; ++sent) {
      next = Add(next, period);
      while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
      }
      if (!Send(FlowText(sent))) break;
      Drain(seen, {});
    }
  }
  // Until the program has read the last bytes, they are not fed yet.
  for (int i = 0; i < 200; ++i) {
    int pending = 0;
    if (ioctl(master, TIOCOUTQ, &pending) != 0 || pending == 0) break;
    pollfd wait{master, POLLIN, 0};
    ::poll(&wait, 1, 50);
    Drain(seen, {});
  }
  std::printf("done %lld\n", sent);
  std::fflush(stdout);
  ::unlink(link.c_str());
  ::close(master);
  return 0;
}
