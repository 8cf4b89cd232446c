#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vevedo::line {

// A serial line played on a pseudo-terminal: the master side is ours, the slave side is what a
// program opens as its serial port. The hub shares an instrument this way as a Comm Port; the
// simulator, the benchmarks' feeder and the tests play an instrument on it. POSIX only: on Windows
// it reports that the system has none to offer.
class PseudoTerminal {
 public:
  // How long the slave side is held open here.
  enum class Slave {
    // For the terminal's whole life: a program closing its port never hangs the master up (with
    // no slave open it reports hang-up without end), and the bytes the program has not read yet
    // can be counted. The price: the master never sees the program close the port.
    kHeld,
    // Only to set it up: the master reports hang-up whenever no program has the port open.
    kReleased,
  };

  // A fresh pseudo-terminal whose master is non-blocking and closed on exec, its slave side raw
  // at 9600,N,8,1 as a serial line to the instrument would be. On failure Ready() is false and
  // Error() says what failed, with the system's reason.
  explicit PseudoTerminal(Slave slave);
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool Ready() const { return master_ >= 0; }
  const std::string& Error() const { return error_; }
  int Master() const { return master_; }
  const std::string& SlavePath() const { return slavePath_; }
  // Bytes written by the master that the program has not read yet; 0 unless the slave is held.
  long long UnreadBytes() const;

  // Non-blocking transfers on the master: the bytes moved (0 when none can move now), kNobody
  // while no program holds the slave open (only ever with Slave::kReleased), kFailed otherwise.
  static constexpr long kNobody = -1;
  static constexpr long kFailed = -2;
  long ReadSome(std::span<std::uint8_t> into);
  long WriteSome(std::span<const std::uint8_t> bytes);

 private:
  void Fail(const std::string& what);

  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
  std::string error_;
};

// Sets a slave terminal raw at 9600,N,8,1; false with errno set when it cannot.
bool MakeRaw(int fd);

// The link "comN" in a ports folder, pointing at a pseudo-terminal's slave: put in place in one
// step, and removed when the object goes, unless someone has since put another link of the same
// name in its place. What is there already by that name decides whether the link is made.
class PublishedLink {
 public:
  enum class Existing {
    kReplaceLink,  // a link (a stale one, left by a killed simulator) is replaced; nothing else
    kRefuse,       // nothing is replaced: a port someone mapped stays as it is
  };

  PublishedLink(const std::string& folder, int port, const std::string& target,
                Existing existing = Existing::kReplaceLink);
  ~PublishedLink();
  PublishedLink(const PublishedLink&) = delete;
  PublishedLink& operator=(const PublishedLink&) = delete;

  bool Made() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::string target_;
  std::string error_;
};

}  // namespace vevedo::line
