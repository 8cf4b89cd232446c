/*
 * Test peers for vevedo-cli's network links, all on 127.0.0.1. One is a real ser2net process,
 * started from a configuration file it writes into its own temporary folder. Another is a Qt
 * server that greets each connection with one scripted misbehaviour. The last is a raw listening
 * socket whose accept queue is filled, so new connections hang. RunCliServing keeps this process's
 * event loop turning while the CLI runs, which the Qt-based peers need in order to answer, and
 * OpenDescriptors counts a process's open files through /proc.
 */
#include "tests/cli/network_peers.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTest>

#include "protocol/frame_crc.h"

namespace vevedo::cli::testing {

// Binds a throwaway server to port 0 so the kernel picks a free port, and returns that port. The
// server closes when the function returns, leaving the port unbound. If listening fails,
// serverPort gives 0.
int FreeTcpPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

// A port of 0 or less asks FreeTcpPort for one. Merged channels put ser2net's error output into
// the same stream as its standard output.
Ser2net::Ser2net(Mode mode, int port) : mode_(mode), port_(port > 0 ? port : FreeTcpPort()) {
  process_.setProcessChannelMode(QProcess::MergedChannels);
}

Ser2net::~Ser2net() { Stop(); }

bool Ser2net::Installed() {
  return !QStandardPaths::findExecutable("ser2net", {"/usr/sbin", "/usr/bin"}).isEmpty();
}

QString Ser2net::Address() const {
  return QString("%1://127.0.0.1:%2").arg(mode_ == Mode::kRaw ? "tcp" : "rfc2217").arg(port_);
}

bool Ser2net::Start(const QString& device) {
  // Stopping first means a second Start replaces the running ser2net instead of starting another
  // one on the same port.
  Stop();
  const QString accepter = mode_ == Mode::kRaw ? "tcp" : "telnet(rfc2217),tcp";
  const QString path = dir_.filePath("ser2net.yaml");
  QFile config(path);
  if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  config.write(QString("connection: &instrument\n"
                       "  accepter: %1,127.0.0.1,%2\n"
                       "  connector: serialdev,%3,9600n81,local\n")
                   .arg(accepter)
                   .arg(port_)
                   .arg(device)
                   .toUtf8());
  config.close();
  process_.start(QStandardPaths::findExecutable("ser2net", {"/usr/sbin", "/usr/bin"}),
                 {"-n", "-c", path, "-P", dir_.filePath("ser2net.pid")});
  if (!process_.waitForStarted(5000)) return false;
  // Listening once the system lists the port as such; a connection to find out would make it
  // open the device and be busy with closing it when the test's own connection comes.
  const QString listening = QString(":%1 00000000:0000 0A").arg(port_, 4, 16, QChar('0')).toUpper();
  // The wait also ends early if ser2net exits; the final state check then turns that exit, or a
  // timeout, into false.
  return QTest::qWaitFor(
             [&] {
               QFile table("/proc/net/tcp");
               return (table.open(QIODevice::ReadOnly) &&
                       QString::fromLatin1(table.readAll()).toUpper().contains(listening)) ||
                      process_.state() == QProcess::NotRunning;
             },
             10000) &&
         process_.state() == QProcess::Running;
}

void Ser2net::Stop() {
  // Returns at once if ser2net never started or has already ended, so the destructor may call this
  // after a failed Start.
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  // Asks ser2net to end first and kills it only after five seconds; the second wait collects the
  // killed process.
  if (!process_.waitForFinished(5000)) process_.kill();
  process_.waitForFinished(5000);
}

ScriptedPeer::ScriptedPeer(Script script) : script_(script) {
  // Port 0 lets the kernel choose; Port() reads the chosen port back from the server.
  server_.listen(QHostAddress::LocalHost, 0);
  connect(&server_, &QTcpServer::newConnection, this, &ScriptedPeer::Accept);
}

void ScriptedPeer::Accept() {
  // One newConnection signal may stand for several connections, so every pending one is taken.
  // Each socket is parented to the peer, so it and its scripted behaviour last until the peer is
  // destroyed.
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    ++accepted_;
    socket->setParent(this);
    switch (script_) {
      case Script::kSilent:
        break;
      case Script::kGarbage: {
        // Every byte but the frame end, so nothing in it can ever be a frame.
        QByteArray garbage(1 << 20, '\0');
        for (qsizetype i = 0; i < garbage.size(); ++i) {
          // 131 is odd, so each run of 256 bytes holds every value from 0 to 255 once: byte 0 is 7
          // and byte 1 is 138. Only the carriage return is swapped for 'x'.
          const char byte = static_cast<char>((i * 131 + 7) % 256);
          garbage[i] = byte == '\r' ? 'x' : byte;
        }
        socket->write(garbage);
        break;
      }
      case Script::kCloseMidFrame: {
        const protocol::Frame frame = protocol::BuildFrame("Flow12.34");
        socket->write(reinterpret_cast<const char*>(frame.data()),
                      static_cast<qint64>(frame.size() / 2));
        socket->flush();
        socket->disconnectFromHost();
        break;
      }
      case Script::kOtherSettings:
        // The socket is both the sender and the context, so the handler goes away together with
        // the socket.
        connect(socket, &QTcpSocket::readyRead, socket, [socket] {
          const QByteArray in = socket->readAll();
          // Agrees to the option and then answers every setting with its own: 19200,E,8,1.
          if (in.contains(QByteArray("\xff\xfb\x2c", 3))) {
            socket->write(QByteArray("\xff\xfd\x2c", 3));
          }
          if (in.contains(QByteArray("\xff\xfa\x2c\x01", 4))) {
            static constexpr char kAnswers[] =
                "\xff\xfa\x2c\x65\x00\x00\x4b\x00\xff\xf0"
                "\xff\xfa\x2c\x66\x08\xff\xf0"
                "\xff\xfa\x2c\x67\x03\xff\xf0"
                "\xff\xfa\x2c\x68\x01\xff\xf0";
            socket->write(kAnswers, sizeof kAnswers - 1);
          }
        });
        break;
    }
  }
}

DeafAddress::DeafAddress() {
  // The zeroed address leaves the port at 0, so bind takes a free loopback port and getsockname
  // reads it back. Any failed step returns with port_ still 0, which Ready() reports as false.
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listener_, 0) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return;
  }
  // Fill the queue: connections that complete are held here and never accepted; once the queue
  // is full, the next one's handshake goes unanswered.
  for (int i = 0; i < 8; ++i) {
    // Non-blocking, so each connect only starts its handshake, and the constructor never waits on
    // one that the full queue leaves unanswered.
    const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
    fillers_.push_back(filler);
  }
  port_ = ntohs(address.sin_port);
}

DeafAddress::~DeafAddress() {
  for (int filler : fillers_) ::close(filler);
  if (listener_ >= 0) ::close(listener_);
}

CliRun RunCliServing(const QStringList& arguments, int limitMs, qint64* elapsedMs) {
  CliProcess cli(arguments);
  QElapsedTimer timer;
  timer.start();
  // qWaitFor processes events while it polls, so ScriptedPeer servers in this process go on
  // accepting and answering the CLI.
  const bool ended =
      QTest::qWaitFor([&] { return cli.Process().state() == QProcess::NotRunning; }, limitMs);
  // Filled in on a timeout too, and then close to limitMs.
  if (elapsedMs != nullptr) *elapsedMs = timer.elapsed();
  CliRun run;
  if (!ended) return run;  // killed by the destructor
  run.out = cli.Process().readAllStandardOutput();
  run.err = cli.Errors();
  // A crash leaves exitCode at CliRun's default; only a normal exit has a code worth reading.
  if (cli.Process().exitStatus() == QProcess::NormalExit) run.exitCode = cli.Process().exitCode();
  return run;
}

int OpenDescriptors(qint64 pid) {
  // One entry per open descriptor. A process that no longer exists has no such folder and yields
  // 0.
  return static_cast<int>(QDir(QString("/proc/%1/fd").arg(pid))
                              .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                              .size());
}

}  // namespace vevedo::cli::testing
