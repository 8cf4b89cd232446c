#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>
#include <vector>

#include "tests/cli/cli_process.h"

namespace vevedo::cli::testing {

// A TCP port on 127.0.0.1 that nothing listens on at this moment.
int FreeTcpPort();

// The real ser2net serving a device (the simulator's pseudo-terminal) on 127.0.0.1, raw or as
// Telnet with the COM-PORT-OPTION, from a configuration file of its own.
class Ser2net {
 public:
  enum class Mode { kRaw, kRfc2217 };

  Ser2net(Mode mode, int port = 0);  // 0: a free port
  ~Ser2net();
  static bool Installed();

  // Starts serving `device` and waits until the port takes connections; false if it does not.
  bool Start(const QString& device);
  void Stop();
  int Port() const { return port_; }
  // "tcp://127.0.0.1:PORT" or "rfc2217://127.0.0.1:PORT".
  QString Address() const;

 private:
  Mode mode_;
  int port_;
  QTemporaryDir dir_;
  QProcess process_;
};

// A far end that misbehaves on purpose, served from the test's own event loop.
class ScriptedPeer : public QObject {
  Q_OBJECT

 public:
  enum class Script {
    kSilent,         // accepts and never sends
    kGarbage,        // sends 1 MB of bytes with no frame in them, then stays
    kCloseMidFrame,  // sends half a reply and closes
    kOtherSettings,  // a Telnet end that takes the COM-PORT-OPTION and answers 19200,E,8,1
  };

  explicit ScriptedPeer(Script script);
  int Port() const { return server_.serverPort(); }
  int Accepted() const { return accepted_; }

 private:
  void Accept();

  Script script_;
  QTcpServer server_;
  int accepted_ = 0;
};

// A listening socket whose queue is full: a connection to it is neither taken nor refused, as
// with a host that does not answer. Linux drops the handshake instead of refusing it.
class DeafAddress {
 public:
  DeafAddress();
  ~DeafAddress();
  int Port() const { return port_; }
  bool Ready() const { return port_ > 0; }

 private:
  int listener_ = -1;
  std::vector<int> fillers_;
  int port_ = 0;
};

// Runs vevedo-cli to its end while this process's event loop keeps running (the scripted peers
// live in it); killed after `limitMs`. The time it took is in `elapsedMs`.
CliRun RunCliServing(const QStringList& arguments, int limitMs, qint64* elapsedMs = nullptr);

// The number of open descriptors of a process.
int OpenDescriptors(qint64 pid);

}  // namespace vevedo::cli::testing
