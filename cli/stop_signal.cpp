#include "cli/stop_signal.h"

#include <QSocketNotifier>
#include <csignal>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vevedo::cli {
namespace {

#if defined(Q_OS_UNIX)
int gWakeFds[2] = {-1, -1};

extern "C" void OnStop(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(gWakeFds[1], &byte, 1);
}
#endif

}  // namespace

StopSignal& StopSignal::Instance() {
  static StopSignal instance;
  return instance;
}

StopSignal::StopSignal() {
#if defined(Q_OS_UNIX)
  // The handler may only write to a pipe; the event loop reads it.
  if (::pipe2(gWakeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = new QSocketNotifier(gWakeFds[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &StopSignal::Arrived);
  struct sigaction action {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
#endif
}

void StopSignal::Arrived() {
#if defined(Q_OS_UNIX)
  char buffer[16];
  while (::read(gWakeFds[0], buffer, sizeof buffer) > 0) {
  }
#endif
  requested_ = true;
  emit stopRequested();
}

}  // namespace vevedo::cli
