/*
 * POSIX forms of the system calls: a terminal test, file identity from device and inode numbers,
 * and a pipe that turns stop signals into a readable descriptor. StopRequestDescriptor creates the
 * pipe once and installs the handler. The handler writes to the pipe's write end, and
 * ClearStopRequests drains its read end.
 */
#include "platform/system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

namespace vevedo::platform {
namespace {

// Read end, then write end; both stay -1 until the first StopRequestDescriptor call.
int gWakeFds[2] = {-1, -1};

extern "C" void OnStopRequest(int) {
  const char byte = 1;
  // The write's result is ignored: if the non-blocking pipe is full, bytes are already waiting and
  // the loop is still woken.
  [[maybe_unused]] const ssize_t n = ::write(gWakeFds[1], &byte, 1);
}

FileIdentity IdentityFrom(const struct stat& info) {
  return {static_cast<unsigned long long>(info.st_dev),
          static_cast<unsigned long long>(info.st_ino)};
}

}  // namespace

bool StandardErrorIsTerminal() { return ::isatty(::fileno(stderr)) != 0; }

std::optional<FileIdentity> IdentityOf(std::FILE* stream) {
  struct stat info {};
  if (stream == nullptr || ::fstat(::fileno(stream), &info) != 0) return std::nullopt;
  return IdentityFrom(info);
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return IdentityFrom(info);
}

int StopRequestDescriptor() {
  // Later calls return the same descriptor and do not install the handlers again.
  if (gWakeFds[0] >= 0) return gWakeFds[0];
  // A signal handler may only write to a pipe; the event loop reads it.
  if (::pipe2(gWakeFds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  struct sigaction action {};
  action.sa_handler = OnStopRequest;
  sigemptyset(&action.sa_mask);
  // SA_RESTART lets a system call interrupted by one of these signals resume instead of failing
  // with EINTR.
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  return gWakeFds[0];
}

void ClearStopRequests(int descriptor) {
  char buffer[16];
  // Reads until the pipe is empty; being non-blocking, read then returns -1 instead of waiting.
  while (::read(descriptor, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace vevedo::platform
