/*
 * Supplies the test doubles and helpers: a launcher that only records, a temporary ports folder
 * reached through XDG_CONFIG_HOME, a pseudo-terminal the test drives as the instrument, the
 * simulator as a child process, and a frame decoder. A PortsFolder must exist before any TestPty
 * or SimProcess is created, because these publish or wait for the comN link inside its Path. The
 * folder restores the environment variable when it is destroyed. DecodeFrames reads each frame as
 * text, then two check bytes high byte first, then the end mark.
 */
#include "tests/ui/support/qt_test_support.h"

#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <csignal>

#include "protocol/frame_crc.h"

namespace vevedo::testing {

bool RecordingLauncher::Start(const std::string& program, const std::vector<std::string>& arguments,
                              platform::WindowStyle style) {
  // The call is only recorded and always reports success.
  started.push_back({program, arguments, style});
  return true;
}

bool RecordingLauncher::FileExists(const std::string& path) {
  // Only paths the test put in `existing` exist, compared as exact strings.
  return std::find(existing.begin(), existing.end(), path) != existing.end();
}

bool RecordingLauncher::OpenUrl(const std::string& url) {
  urls.push_back(url);
  return true;
}

// The old value is read before qputenv overwrites it. `hadPrevious_` tells unset apart from
// set-to-empty, so the destructor can restore exactly.
PortsFolder::PortsFolder()
    : previous_(qgetenv("XDG_CONFIG_HOME")),
      hadPrevious_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
  qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
  // Creates the vevedo/ports subfolders inside the temporary folder.
  QDir().mkpath(Path());
}

PortsFolder::~PortsFolder() {
  if (hadPrevious_) {
    qputenv("XDG_CONFIG_HOME", previous_);
  } else {
    qunsetenv("XDG_CONFIG_HOME");
  }
}

QString PortsFolder::Path() const { return dir_.path() + "/vevedo/ports"; }

// Example: LinkPath(3) is "<temp>/vevedo/ports/com3".
QString PortsFolder::LinkPath(int port) const { return Path() + "/com" + QString::number(port); }

void PortsFolder::Missing(int port) {
  // QFile::link fails when the name already exists, so any old entry is removed first.
  QFile::remove(LinkPath(port));
  // The link points at a path inside the temporary folder that is never created, so port N leads
  // nowhere.
  QFile::link(dir_.path() + "/no-such-device", LinkPath(port));
}

bool PortsFolder::MapAddress(int port, const QString& address) const {
  QFile::remove(LinkPath(port));  // a link there would lead the write to its device
  QFile file(LinkPath(port));
  // True only when the file opened and some bytes were written.
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.write(address.toUtf8() + "\n") > 0;
}

// The slave is released after setting it up: holding it would hide the program closing the port.
TestPty::TestPty(const PortsFolder& folder, int port)
    : terminal_(line::PseudoTerminal::Slave::kReleased),
      link_(folder.Path().toStdString(), port, terminal_.SlavePath()),
      master_(terminal_.Master()) {}

bool TestPty::Write(const std::vector<std::uint8_t>& bytes) {
  // A partial write counts as a failure, as does a master that never opened.
  return master_ >= 0 &&
         ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

void TestPty::WriteFrame(const std::string& text) { Write(protocol::BuildFrame(text)); }

QByteArray TestPty::ReadAvailable() {
  char buffer[512];
  for (;;) {
    // Reads in 512-byte chunks until read returns no bytes or an error.
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    received.append(buffer, n);
  }
  // `received` is never cleared, so this returns every byte read since construction.
  return received;
}

bool TestPty::WaitForFrame(const std::string& text, int milliseconds) {
  const std::vector<std::uint8_t> frame = protocol::BuildFrame(text);
  const QByteArray wanted(reinterpret_cast<const char*>(frame.data()),
                          static_cast<qsizetype>(frame.size()));
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) {
    // Because `received` accumulates, a frame seen in an earlier call still matches here.
    if (ReadAvailable().contains(wanted)) return true;
    QTest::qWait(10);
  }
  // One last check after the deadline catches bytes that arrived during the final wait.
  return ReadAvailable().contains(wanted);
}

SimProcess::SimProcess(const PortsFolder& folder, int port, const QStringList& extraArguments) {
  QStringList arguments{"--port", QString::number(port), "--ports-dir", folder.Path()};
  arguments << extraArguments;
  process_.setProgram(VEVEDO_SIM_BINARY);
  process_.setArguments(arguments);
  // The simulator's stderr goes to the test's stderr; stdout stays with the QProcess.
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start();
  // If the process does not start within 5 s, `started_` stays false.
  if (!process_.waitForStarted(5000)) return;
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 5000 && !QFileInfo(folder.LinkPath(port)).isSymLink()) QTest::qWait(10);
  // Started means the simulator also published its comN link within a second 5 s wait.
  started_ = QFileInfo(folder.LinkPath(port)).isSymLink();
}

SimProcess::~SimProcess() {
  if (process_.state() != QProcess::NotRunning) {
    process_.terminate();
    // A polite terminate is tried first, and kill is used only if the process is still running
    // after 3 s.
    if (!process_.waitForFinished(3000)) process_.kill();
    process_.waitForFinished(3000);
  }
}

void SimProcess::Kill() {
  process_.kill();
  process_.waitForFinished(3000);
}

QStringList FileLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
  // Drops the empty piece after a final newline: "a\nb\n" gives ["a","b"].
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

std::vector<std::string> DecodeFrames(const QByteArray& bytes) {
  std::vector<std::string> texts;
  qsizetype start = 0;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    // Bytes after the last end mark never form a frame and are ignored.
    if (static_cast<std::uint8_t>(bytes[i]) != protocol::kEndOfFrame) continue;
    const QByteArray frame = bytes.mid(start, i - start);
    start = i + 1;
    // A frame needs at least one text byte plus two check bytes; shorter pieces, such as the empty
    // one between two adjacent end marks, are skipped.
    if (frame.size() < 3) continue;
    const std::string text(frame.constData(), static_cast<std::size_t>(frame.size() - 2));
    // Example: check bytes 0x12 0x34 give 0x12 * 256 + 0x34 = 4660.
    const unsigned check = static_cast<std::uint8_t>(frame[frame.size() - 2]) * 256u +
                           static_cast<std::uint8_t>(frame[frame.size() - 1]);
    if (protocol::FrameCrc(text) == check) texts.push_back(text);
  }
  return texts;
}

}  // namespace vevedo::testing
