/*
 * Opens a POSIX pseudo-terminal pair, sets its slave side raw, and moves bytes through the
 * non-blocking master; it also publishes a link to the slave in a ports folder. Any setup failure
 * goes through Fail, which closes both descriptors and keeps the reason, so Ready() turns false
 * and the destructor has nothing left to close. PublishedLink either creates the link directly
 * under its final name, or builds it under a temporary name and renames it over an old link.
 */
#include "line/pseudo_terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace vevedo::line {
namespace {

// Must be called right after the failing call, before anything else can change errno.
std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

bool MakeRaw(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return false;
  cfmakeraw(&settings);
  cfsetispeed(&settings, B9600);
  cfsetospeed(&settings, B9600);
  // cfmakeraw already gives 8 bits without parity; clearing CSTOPB and CRTSCTS as well gives one
  // stop bit and no hardware flow control, and CLOCAL makes the line ignore the modem-control
  // lines.
  settings.c_cflag &= ~static_cast<tcflag_t>(PARENB | CSTOPB | CSIZE | CRTSCTS);
  settings.c_cflag |= CS8 | CLOCAL | CREAD;
  return tcsetattr(fd, TCSANOW, &settings) == 0;
}

PseudoTerminal::PseudoTerminal(Slave slave) {
  // O_NOCTTY keeps the master from becoming this process's controlling terminal; grantpt and
  // unlockpt must succeed before the slave can be opened.
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    Fail(SystemError("cannot open a pseudo-terminal"));
    return;
  }
  const char* name = ptsname(master_);
  if (name == nullptr) {
    Fail(SystemError("cannot name the pseudo-terminal"));
    return;
  }
  slavePath_ = name;
  // The slave is opened even for kReleased, because MakeRaw needs an open descriptor to apply the
  // raw settings before any program uses the path.
  slave_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0 || !MakeRaw(slave_)) {
    Fail(SystemError("cannot set up " + slavePath_));
    return;
  }
  // Once the slave is closed, the master reports EIO until a program opens the path, which
  // ReadSome and WriteSome return as kNobody.
  if (slave == Slave::kReleased) {
    close(slave_);
    slave_ = -1;
  }
  const int flags = fcntl(master_, F_GETFL);
  if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) {
    Fail(SystemError("cannot make the line non-blocking"));
  }
}

PseudoTerminal::~PseudoTerminal() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

// Setting both descriptors to -1 keeps the destructor from closing them a second time and makes
// Ready() report false.
void PseudoTerminal::Fail(const std::string& what) {
  error_ = what;
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
  slave_ = master_ = -1;
}

long long PseudoTerminal::UnreadBytes() const {
  int unread = 0;
  // FIONREAD on the slave counts the bytes queued there, written by the master but not yet read;
  // with a released slave, slave_ is -1 and the count is 0.
  if (slave_ < 0 || ioctl(slave_, FIONREAD, &unread) != 0) return 0;
  return unread;
}

long PseudoTerminal::ReadSome(std::span<std::uint8_t> into) {
  const ssize_t count = read(master_, into.data(), into.size());
  if (count >= 0) return static_cast<long>(count);
  // No byte can move now, or a signal interrupted the call: 0 tells the caller to try again later.
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
  // On a master, EIO means no slave is open (hang-up), which is reported as kNobody; any other
  // error is kFailed.
  return errno == EIO ? kNobody : kFailed;
}

long PseudoTerminal::WriteSome(std::span<const std::uint8_t> bytes) {
  const ssize_t count = write(master_, bytes.data(), bytes.size());
  if (count >= 0) return static_cast<long>(count);
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
  return errno == EIO ? kNobody : kFailed;
}

PublishedLink::PublishedLink(const std::string& folder, int port, const std::string& target,
                             Existing existing)
    : path_(folder + "/com" + std::to_string(port)), target_(target) {
  std::error_code code;
  // With an error_code, a folder that already exists is not an error.
  std::filesystem::create_directories(folder, code);
  if (code) {
    error_ = "cannot create " + folder + ": " + code.message();
    return;
  }
  if (existing == Existing::kRefuse) {
    // Made in place, so that a name that appears meanwhile is not overwritten either.
    if (symlink(target.c_str(), path_.c_str()) != 0) {
      error_ = errno == EEXIST ? path_ + " is mapped already; leaving it alone"
                               : SystemError("cannot create " + path_);
    }
    return;
  }
  struct stat info {};
  // lstat looks at the name itself, not at what a link points to, so only an existing link is
  // replaced; a plain address file, or anything else, is left in place.
  if (lstat(path_.c_str(), &info) == 0 && !S_ISLNK(info.st_mode)) {
    error_ = path_ + " exists and is not a link; leaving it alone";
    return;
  }
  // The link is built under a temporary name and then renamed over path_, so the name holds either
  // the old link or the new one at every moment; the process id keeps two publishers from sharing
  // one temporary name.
  const std::string temporary = path_ + ".new" + std::to_string(getpid());
  // A temporary left by an earlier process with the same id would make symlink fail.
  unlink(temporary.c_str());
  if (symlink(target.c_str(), temporary.c_str()) != 0) {
    error_ = SystemError("cannot create " + temporary);
    return;
  }
  if (rename(temporary.c_str(), path_.c_str()) != 0) {
    error_ = SystemError("cannot create " + path_);
    unlink(temporary.c_str());
  }
}

PublishedLink::~PublishedLink() {
  if (!Made()) return;
  std::error_code error;
  // The link is removed only if it still points at this target, so a link someone has since put in
  // its place stays.
  if (std::filesystem::read_symlink(path_, error) == target_) unlink(path_.c_str());
}

}  // namespace vevedo::line
