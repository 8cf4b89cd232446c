#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <string>
#include <vector>

#include "line/pseudo_terminal.h"
#include "platform/launcher.h"
#include "platform/message_box.h"
#include "platform/screen.h"
#include "tests/support/platform_doubles.h"

namespace vevedo::testing {

// Records the programs and addresses it is asked to start; nothing is started.
class RecordingLauncher : public platform::Launcher {
 public:
  struct Started {
    std::string program;
    std::vector<std::string> arguments;
    platform::WindowStyle style;
  };
  bool Start(const std::string& program, const std::vector<std::string>& arguments,
             platform::WindowStyle style) override;
  bool FileExists(const std::string& path) override;
  bool OpenUrl(const std::string& url) override;

  std::vector<Started> started;
  std::vector<std::string> urls;
  std::vector<std::string> existing;
};

// A per-test folder of port names: XDG_CONFIG_HOME points into a temporary folder, so port N is
// whatever the test links as comN there (a missing link falls back to /dev/ttyS{N-1}, which a
// test must not rely on; `Missing(N)` links to a path that does not exist).
class PortsFolder {
 public:
  PortsFolder();
  ~PortsFolder();
  QString Path() const;
  QString LinkPath(int port) const;
  void Missing(int port);
  // Makes comN an address file: its first line says where the Comm Port leads (tcp://...).
  bool MapAddress(int port, const QString& address) const;

 private:
  QTemporaryDir dir_;
  QByteArray previous_;
  bool hadPrevious_;
};

// A test that is its own instrument: a raw pseudo-terminal published as comN.
class TestPty {
 public:
  TestPty(const PortsFolder& folder, int port);
  bool Write(const std::vector<std::uint8_t>& bytes);
  void WriteFrame(const std::string& text);
  // Everything the program wrote so far (non-blocking).
  QByteArray ReadAvailable();
  // Collects bytes until `frame` has been seen or the time runs out.
  bool WaitForFrame(const std::string& text, int milliseconds);
  QByteArray received;

 private:
  const line::PseudoTerminal terminal_;
  const line::PublishedLink link_;
  const int master_;
};

// The real simulator serving a port in the folder; stopped when the object goes.
class SimProcess {
 public:
  SimProcess(const PortsFolder& folder, int port, const QStringList& extraArguments = {});
  ~SimProcess();
  bool Started() const { return started_; }
  void Kill();
  qint64 Pid() const { return process_.processId(); }

 private:
  QProcess process_;
  bool started_ = false;
};

// The lines of a text file, without the empty one after the last line end; none when the file
// cannot be read.
QStringList FileLines(const QString& path);

// Texts of the frames in a byte stream (name and value; check bytes and end marks removed),
// keeping only frames whose check value is right.
std::vector<std::string> DecodeFrames(const QByteArray& bytes);

}  // namespace vevedo::testing
