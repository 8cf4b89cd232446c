// The real `vevedo-cli hub` between the real simulator and several real clients at once: TCP
// sockets speaking the instrument's frames and vevedo-cli itself on a shared Comm Port. What
// reaches the instrument is read back from the simulator's command log.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <random>

#include "protocol/frame_crc.h"
#include "tests/cli/cli_process.h"
#include "tests/ui/support/qt_test_support.h"

using vevedo::cli::testing::CliProcess;
using vevedo::cli::testing::CliRun;
using vevedo::cli::testing::CommandTexts;
using vevedo::cli::testing::HttpGet;
using vevedo::cli::testing::ReadCommandLog;
using vevedo::cli::testing::ReadCsv;
using vevedo::cli::testing::RunCli;
using vevedo::cli::testing::Unpaced;
using vevedo::testing::DecodeFrames;
using vevedo::testing::FileLines;
using vevedo::testing::PortsFolder;
using vevedo::testing::SimProcess;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr int kInstrumentPort = 2;
constexpr int kSharedPort = 5;
constexpr int kWaitMs = 15000;

QByteArray Frame(const std::string& text) {
  const vevedo::protocol::Frame frame = vevedo::protocol::BuildFrame(text);
  return {reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size())};
}

std::size_t Count(const std::vector<std::string>& texts, const std::string& text) {
  return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), text));
}

// A program on the hub's TCP endpoint, speaking the instrument's frames.
class Client {
 public:
  explicit Client(quint16 port) { socket_.connectToHost(QHostAddress::LocalHost, port); }
  bool Connected() { return socket_.waitForConnected(5000); }
  void Send(const QByteArray& bytes) {
    socket_.write(bytes);
    socket_.flush();
  }
  void SendCommand(const std::string& text) { Send(Frame(text)); }
  QByteArray& Received() {
    received_ += socket_.readAll();
    return received_;
  }
  std::vector<std::string> Frames() { return DecodeFrames(Received()); }
  bool WaitForFrame(const std::string& text, int limitMs = kWaitMs) {
    return QTest::qWaitFor([&] { return Count(Frames(), text) > 0; }, limitMs);
  }
  QTcpSocket& Socket() { return socket_; }

 private:
  QTcpSocket socket_;
  QByteArray received_;
};

// Resident memory in KiB, from /proc/PID/status.
long long ResidentKiB(qint64 pid) {
  QFile status(QString("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLongLong();
  }
  return -1;
}

// A TCP client that never reads, with a receive buffer too small to hide that for long.
int StalledClient(quint16 port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  const int size = 4096;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, O_NONBLOCK);
  return fd;
}

// Reads what a non-blocking descriptor has now; false once its far end has closed.
bool Drain(int fd, QByteArray& into) {
  char buffer[65536];
  for (;;) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count > 0) {
      into.append(buffer, count);
      continue;
    }
    return count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

// The numbers of a run of readings "Flow<n>", in the order they came; -1 for anything else.
std::vector<long> ReadingNumbers(const std::vector<std::string>& frames) {
  std::vector<long> numbers;
  for (const std::string& text : frames) {
    numbers.push_back(text.starts_with("Flow") ? std::stol(text.substr(4)) : -1);
  }
  return numbers;
}

int OpenDescriptors(qint64 pid) {
  return static_cast<int>(
      QDir(QString("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot | QDir::System).size());
}

}  // namespace

class HubEndToEnd : public QObject {
  Q_OBJECT

 private:
  QString LogPath() const { return scratch_.filePath("commands.log"); }
  std::vector<std::string> Logged() const { return CommandTexts(ReadCommandLog(LogPath())); }

  // Starts the simulator and the hub with `options`; the hub's TCP port is read from its log.
  bool Start(const QStringList& options, const QStringList& simOptions = {}) {
    sim_ = std::make_unique<SimProcess>(*folder_, kInstrumentPort,
                                        QStringList{"--log-commands", LogPath()} + simOptions);
    if (!sim_->Started()) return false;
    return StartHub(QStringList{"--port", QString::number(kInstrumentPort)} + options);
  }

  // Starts the hub alone, on whatever instrument `options` name.
  bool StartHub(const QStringList& options) {
    hub_ = std::make_unique<CliProcess>(QStringList{"hub"} + options);
    const QRegularExpression listening(R"(listening on 127\.0\.0\.1:(\d+))");
    const bool ready = QTest::qWaitFor(
        [&] {
          const QString err = QString::fromUtf8(hub_->Errors());
          const bool shared = !options.contains("--share") ||
                              err.contains("sharing as Comm Port " + QString::number(kSharedPort));
          return listening.match(err).hasMatch() && shared;
        },
        kWaitMs);
    if (!ready) return false;
    tcpPort_ = static_cast<quint16>(
        listening.match(QString::fromUtf8(hub_->Errors())).captured(1).toUInt());
    return true;
  }

  QString HubLog() { return QString::fromUtf8(hub_->Errors()); }

  QString UnpacedLine() const { return Unpaced(ReadCommandLog(LogPath())); }

  QTemporaryDir scratch_;
  std::unique_ptr<PortsFolder> folder_;
  std::unique_ptr<SimProcess> sim_;
  std::unique_ptr<CliProcess> hub_;
  quint16 tcpPort_ = 0;

 private slots:
  void init() {
    QFile::remove(LogPath());
    folder_ = std::make_unique<PortsFolder>();
  }
  void cleanup() {
    hub_.reset();
    sim_.reset();
    folder_.reset();
  }

  // `set` and a set point program through the hub while another program keeps asking for the
  // configuration, which takes the instrument longer to send than the hub's pace: the answers to
  // the changes come late, after configurations still showing the set points before them. Every
  // change is confirmed all the same, and the instrument holds it.
  void changesAmongAnotherProgramsReadsAreConfirmed_data() {
    QTest::addColumn<QStringList>("arguments");  // after --device and --password
    QTest::addColumn<QStringList>("sent");       // the set points on the line, in order
    QTest::addColumn<QString>("held");           // the instrument's set point at the end
    QTest::newRow("set") << QStringList{"set", "setpoint=37.5"} << QStringList{"Sinv37.5"}
                         << "Sinv37.50";
    QTest::newRow("run") << QStringList{"run", "--profile", "PROFILE"}
                         << QStringList{"Sinv37.50", "Sinv12.50", "Sinv30.00"} << "Sinv30.00";
  }

  void changesAmongAnotherProgramsReadsAreConfirmed() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, sent);
    QFETCH(QString, held);
    QVERIFY(Start({"--listen", "127.0.0.1:0"}));
    Client reader(tcpPort_);
    QVERIFY(reader.Connected());
    for (int i = 0; i < 60; ++i) reader.SendCommand("?Sync");
    QVERIFY(reader.WaitForFrame("Vers02.31"));
    const QString profile = scratch_.filePath("profile.csv");
    QFile file(profile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("0,37.5\n1,12.5\n2,30\n");
    file.close();
    arguments.replaceInStrings("PROFILE", profile);
    arguments =
        arguments.mid(0, 1) +
        QStringList{"--device", QString("tcp://127.0.0.1:%1").arg(tcpPort_), "--password", "1234"} +
        arguments.mid(1);
    const CliRun change = RunCli(arguments);
    QVERIFY2(change.exitCode == 0, change.err.constData());
    std::vector<std::string> setpoints;
    for (const std::string& text : Logged()) {
      if (text.starts_with("Sinv")) setpoints.push_back(text);
    }
    std::vector<std::string> expected;
    for (const QString& text : sent) expected.push_back(text.toStdString());
    QCOMPARE(setpoints, expected);
    // The other program's questions were answered all around them: the old set point before the
    // changes, the last one after them.
    QVERIFY(
        QTest::qWaitFor([&] { return Count(reader.Frames(), held.toStdString()) > 1; }, kWaitMs));
    QVERIFY(Count(reader.Frames(), "Sinv25.00") > 1);
  }

  // A set point changed by one client shows in the other's recording, and in the first
  // client's stream; the line carries whole frames at least 100 ms apart.
  void aChangeThroughOneClientShowsInTheOther() {
    QVERIFY(Start({"--listen", "127.0.0.1:0", "--share", QString::number(kSharedPort)}));
    const QString csv = scratch_.filePath("flow.csv");
    CliProcess record({"record", "--port", QString::number(kSharedPort), "--output", csv});
    QVERIFY(QTest::qWaitFor([&] { return FileLines(csv).size() >= 3; }, kWaitMs));

    Client setter(tcpPort_);
    QVERIFY(setter.Connected());
    setter.SendCommand("Sinv31.5");
    setter.SendCommand("?Sync");
    QVERIFY(setter.WaitForFrame("Sinv31.50"));  // the instrument's answer
    QVERIFY(setter.WaitForFrame("Vers02.31"));  // the configuration, asked for by this client
    // The recording's set point column follows.
    QVERIFY(QTest::qWaitFor(
        [&] {
          const auto rows = ReadCsv(FileLines(csv).join('\n').toUtf8());
          return rows.size() > 1 && rows.back().size() > 5 &&
                 QString::fromStdString(rows.back()[5]).toDouble() == 31.5;
        },
        kWaitMs));
    QCOMPARE(record.Interrupt(), 0);

    QCOMPARE(Count(Logged(), "Sinv31.5"), 1u);
    const QString unpaced = UnpacedLine();
    QVERIFY2(unpaced.isEmpty(), qPrintable(unpaced));
  }

  // The lab's recipe: a recording over the hub's TCP endpoint and one on its shared Comm Port at
  // the same time, a set point changed by `vevedo-cli set` over TCP, and the metrics: both
  // recordings show the change and hold the same readings.
  void recordingsOverTcpAndAComPortShareTheInstrumentWithSetAndMetrics() {
    QVERIFY(Start({"--listen", "127.0.0.1:0", "--share", QString::number(kSharedPort), "--metrics",
                   "127.0.0.1:0"}));
    const QRegularExpression serving(R"(serving http://127\.0\.0\.1:(\d+)/metrics)");
    QVERIFY(QTest::qWaitFor([&] { return serving.match(HubLog()).hasMatch(); }, kWaitMs));
    const int metricsPort = serving.match(HubLog()).captured(1).toInt();
    const QString address = QString("tcp://127.0.0.1:%1").arg(tcpPort_);
    const QString overTcp = scratch_.filePath("tcp.csv");
    const QString overPort = scratch_.filePath("port.csv");
    CliProcess tcpRecord({"record", "--device", address, "--output", overTcp});
    CliProcess portRecord({"record", "--port", QString::number(kSharedPort), "--output", overPort});
    QVERIFY(QTest::qWaitFor(
        [&] { return FileLines(overTcp).size() >= 3 && FileLines(overPort).size() >= 3; },
        kWaitMs));

    const CliRun set =
        RunCli({"set", "--device", address, "--password", "1234", "setpoint=42"}, kWaitMs);
    QVERIFY2(set.exitCode == 0, set.err.constData());
    const auto lastSetpoint = [](const QString& csv) {
      const auto rows = ReadCsv(FileLines(csv).join('\n').toUtf8());
      return rows.size() > 1 && rows.back().size() > 5 ? rows.back()[5] : std::string();
    };
    QVERIFY(QTest::qWaitFor(
        [&] { return lastSetpoint(overTcp) == "42" && lastSetpoint(overPort) == "42"; }, kWaitMs));
    QVERIFY(QTest::qWaitFor(
        [&] {
          return HttpGet(QString("http://127.0.0.1:%1/metrics").arg(metricsPort))
              .contains("vevedo_setpoint{serial=\"SIM0000012345678\"");
        },
        kWaitMs));
    // The Comm Port's recording started later and ends sooner: every reading it holds was heard
    // over TCP as well.
    QCOMPARE(portRecord.Interrupt(), 0);
    QCOMPARE(tcpRecord.Interrupt(), 0);

    // Every reading both heard is in both files, in the same order: the flows of the inner
    // recording stand in the outer one as one unbroken run.
    const auto flows = [](const QString& csv) {
      std::vector<std::string> column;
      const auto rows = ReadCsv(FileLines(csv).join('\n').toUtf8());
      for (std::size_t i = 1; i < rows.size(); ++i) column.push_back(rows[i].at(2));
      return column;
    };
    const std::vector<std::string> tcpFlows = flows(overTcp);
    const std::vector<std::string> portFlows = flows(overPort);
    QVERIFY(portFlows.size() > 10);
    QVERIFY(std::search(tcpFlows.begin(), tcpFlows.end(), portFlows.begin(), portFlows.end()) !=
            tcpFlows.end());
    const QString unpaced = UnpacedLine();
    QVERIFY2(unpaced.isEmpty(), qPrintable(unpaced));
  }

  // A client sending a thousand frames at once delays another's command by at most one turn;
  // what it sends beyond its queue's bound is dropped and said once.
  void aFloodingClientDelaysAnotherByOneTurnAtMost() {
    QVERIFY(Start({"--listen", "127.0.0.1:0"}));
    Client flooder(tcpPort_);
    Client quiet(tcpPort_);
    QVERIFY(flooder.Connected());
    QVERIFY(quiet.Connected());
    QByteArray flood;
    for (int i = 0; i < 1000; ++i) flood += Frame("?Ffs");
    flooder.Send(flood);
    QVERIFY(QTest::qWaitFor([&] { return Count(Logged(), "?Ffs") >= 3; }, kWaitMs));
    const std::size_t before = Count(Logged(), "?Ffs");
    quiet.SendCommand("Sinv12");
    QVERIFY(QTest::qWaitFor([&] { return Count(Logged(), "Sinv12") == 1; }, kWaitMs));
    const std::vector<std::string> texts = Logged();
    const auto sinv = std::find(texts.begin(), texts.end(), "Sinv12");
    const auto floodBefore = static_cast<std::size_t>(std::count(texts.begin(), sinv, "?Ffs"));
    // One flood frame may be on its way to the line, and one more had its turn.
    QVERIFY2(floodBefore <= before + 2,
             qPrintable(QString("%1 then %2").arg(before).arg(floodBefore)));
    QCOMPARE(HubLog().count("sends faster than the line takes"), 1);
  }

  // Every change command from a read-only client gets "Uerr" back and never reaches the line;
  // its queries pass.
  void aReadOnlyClientMayWatchButNotChange() {
    QVERIFY(Start({"--listen", "127.0.0.1:0", "--listen-read-only", "127.0.0.1:0"}));
    const QRegularExpression readOnly(R"(listening on 127\.0\.0\.1:(\d+) \(read-only\))");
    const auto port = static_cast<quint16>(readOnly.match(HubLog()).captured(1).toUInt());
    QVERIFY(port != 0);
    Client watcher(port);
    Client other(tcpPort_);
    QVERIFY(watcher.Connected());
    QVERIFY(other.Connected());
    const std::vector<std::string> changes{"Fscl25.5", "Sinv12.5", "Vlvi1", "Xwrd4321", "Gasi3",
                                           "Unti1",    "Outi1",    "Sini1", "Zero"};
    for (const std::string& change : changes) watcher.SendCommand(change);
    watcher.SendCommand("?Sync");
    QVERIFY(watcher.WaitForFrame("Vers02.31"));
    QVERIFY(QTest::qWaitFor([&] { return Count(watcher.Frames(), "Uerr1") == changes.size(); },
                            kWaitMs));
    QVERIFY(other.WaitForFrame("Vers02.31"));  // the answer to a query goes to everyone
    QCOMPARE(Count(other.Frames(), "Uerr1"), 0u);
    QCOMPARE(Logged(), std::vector<std::string>{"?Sync"});
    QCOMPARE(HubLog().count("from a read-only client"), static_cast<int>(changes.size()));
  }

  // The hub serves serve's metrics of its instrument and its own: clients, and each client's
  // dropped frames by reason.
  void metricsShowTheInstrumentAndEachClient() {
    QVERIFY(Start({"--listen-read-only", "127.0.0.1:0", "--listen", "127.0.0.1:0", "--metrics",
                   "127.0.0.1:0"}));
    const QRegularExpression serving(R"(serving http://127\.0\.0\.1:(\d+)/metrics)");
    QVERIFY(QTest::qWaitFor([&] { return serving.match(HubLog()).hasMatch(); }, kWaitMs));
    const int port = serving.match(HubLog()).captured(1).toInt();
    const QRegularExpression readOnly(R"(listening on 127\.0\.0\.1:(\d+) \(read-only\))");
    Client watcher(static_cast<quint16>(readOnly.match(HubLog()).captured(1).toUInt()));
    QVERIFY(watcher.Connected());
    watcher.SendCommand("Zero");
    watcher.SendCommand("Zero");
    QVERIFY(QTest::qWaitFor([&] { return Count(watcher.Frames(), "Uerr1") == 2; }, kWaitMs));
    const QString name = QString("127.0.0.1:%1").arg(watcher.Socket().localPort());
    QString text;
    QVERIFY(QTest::qWaitFor(
        [&] {
          text = QString::fromUtf8(HttpGet(QString("http://127.0.0.1:%1/metrics").arg(port)));
          return text.contains("vevedo_mass_flow{serial=\"SIM0000012345678\"");
        },
        kWaitMs));
    QVERIFY2(text.contains("\nvevedo_hub_clients 1\n"), qPrintable(text));
    QVERIFY2(text.contains("vevedo_hub_dropped_frames_total{client=\"" + name +
                           "\",reason=\"read_only\"} 2\n"),
             qPrintable(text));
  }

  // Garbage, and a client leaving in the middle of a frame, never put a byte on the line.
  void garbageAndHalfFramesNeverReachTheLine() {
    QVERIFY(Start({"--listen", "127.0.0.1:0"}));
    Client noisy(tcpPort_);
    QVERIFY(noisy.Connected());
    std::mt19937 random(7);
    QByteArray garbage;
    for (int i = 0; i < 100000; ++i) garbage += static_cast<char>(random() & 0xFF);
    QCOMPARE(static_cast<int>(DecodeFrames(garbage).size()), 0);  // none of it is a frame
    noisy.Send(garbage);
    {
      Client leaver(tcpPort_);
      QVERIFY(leaver.Connected());
      leaver.Send(Frame("Sinv99").left(5));
      QVERIFY(QTest::qWaitFor([&] { return HubLog().count("connected") == 2; }, kWaitMs));
    }
    QVERIFY(QTest::qWaitFor([&] { return HubLog().contains(" left"); }, kWaitMs));
    noisy.Send(QByteArray("\r") + Frame("Gasi5"));
    Client good(tcpPort_);
    QVERIFY(good.Connected());
    good.SendCommand("Unti2");
    QVERIFY(QTest::qWaitFor([&] { return Logged().size() == 2; }, kWaitMs));
    QVERIFY(noisy.WaitForFrame("Unti2"));  // it still receives everything
    std::vector<std::string> texts = Logged();
    std::sort(texts.begin(), texts.end());
    QCOMPARE(texts, (std::vector<std::string>{"Gasi5", "Unti2"}));
  }

  // A client that connects and never reads holds nobody back: two readers receive the same
  // frames, whole and in order.
  void aStalledClientHoldsNobodyBack() {
    QVERIFY(Start({"--listen", "127.0.0.1:0"}, {"--flow-rate", "60"}));
    Client stalled(tcpPort_);
    QVERIFY(stalled.Connected());
    stalled.Socket().setReadBufferSize(1);  // Qt takes no more from the kernel than this
    Client a(tcpPort_);
    Client b(tcpPort_);
    QVERIFY(a.Connected());
    QVERIFY(b.Connected());
    stalled.SendCommand("?Sync");
    const auto flows = [](const std::vector<std::string>& frames) {
      return std::count_if(frames.begin(), frames.end(),
                           [](const std::string& text) { return text.starts_with("Flow"); });
    };
    QVERIFY(QTest::qWaitFor([&] { return flows(a.Frames()) >= 180; }, kWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return flows(b.Frames()) >= 180; }, kWaitMs));
    // Both streams from the configuration on, the first frame they surely both received.
    std::vector<std::string> fromA = a.Frames();
    std::vector<std::string> fromB = b.Frames();
    const auto startA = std::find(fromA.begin(), fromA.end(), "Vers02.31");
    const auto startB = std::find(fromB.begin(), fromB.end(), "Vers02.31");
    QVERIFY(startA != fromA.end() && startB != fromB.end());
    fromA.erase(fromA.begin(), startA);
    fromB.erase(fromB.begin(), startB);
    const std::size_t common = std::min(fromA.size(), fromB.size());
    QVERIFY(common > 150);
    QVERIFY(std::equal(fromA.begin(), fromA.begin() + static_cast<std::ptrdiff_t>(common),
                       fromB.begin()));
  }

  // The instrument sends as fast as the line takes it. A TCP client that stops reading is let go
  // once 64 KiB wait for it, a program holding the shared Comm Port without reading loses its
  // oldest frames, each said once; a client that reads receives every reading whole and in order,
  // and the Comm Port's reader, once back, finds whole frames and the newest reading.
  void clientsThatStopReadingAreBoundedAndTheReaderMissesNothing() {
    QTcpServer instrumentServer;
    QVERIFY(instrumentServer.listen(QHostAddress::LocalHost, 0));
    QVERIFY(StartHub({"--device", QString("tcp://127.0.0.1:%1").arg(instrumentServer.serverPort()),
                      "--listen", "127.0.0.1:0", "--share", QString::number(kSharedPort)}));
    QVERIFY(QTest::qWaitFor([&] { return instrumentServer.hasPendingConnections(); }, kWaitMs));
    std::unique_ptr<QTcpSocket> instrument(instrumentServer.nextPendingConnection());

    const int stalled = StalledClient(tcpPort_);
    QVERIFY(stalled >= 0);
    const int comPort = open(QFile::encodeName(folder_->LinkPath(kSharedPort)).constData(),
                             O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(comPort >= 0);
    QTcpSocket reader;
    QByteArray fromReader;
    long readerFrames = 0;
    QObject::connect(&reader, &QTcpSocket::readyRead, [&] {
      const QByteArray bytes = reader.readAll();
      readerFrames += bytes.count('\r');
      fromReader += bytes;
    });
    reader.connectToHost(QHostAddress::LocalHost, tcpPort_);
    QVERIFY(reader.waitForConnected(kWaitMs));
    QVERIFY(QTest::qWaitFor(
        [&] {
          const QString log = HubLog();
          return log.count(QRegularExpression(" connected\n")) == 2 &&
                 log.contains("a program opened Comm Port 5");
        },
        kWaitMs));

    // Readings in chunks, never more than 2,000 ahead of the reader: the reader keeps up, so
    // whatever the hub holds back is held for the two that do not read.
    const QString tcpFull = "stopped reading (64 KiB waiting); disconnected";
    const QString portFull =
        "Comm Port 5: nobody reads (64 KiB waiting); its oldest frames are dropped";
    long sent = 0;
    long after = -1;  // readings still to send once both have been said
    while (after != 0 && sent < 3'000'000) {
      QVERIFY2(
          QTest::qWaitFor(
              [&] { return instrument->bytesToWrite() < 16384 && readerFrames >= sent - 2000; },
              kWaitMs),
          qPrintable(QString("the reader has %1 of %2 readings").arg(readerFrames).arg(sent)));
      QByteArray chunk;
      for (int i = 0; i < 500; ++i) chunk += Frame("Flow" + std::to_string(sent++));
      instrument->write(chunk);
      if (after < 0) {
        const QString log = HubLog();
        if (log.contains(tcpFull) && log.contains(portFull)) after = 20;
      } else {
        --after;
      }
    }
    QCOMPARE(after, 0L);
    qInfo("%ld readings sent", sent);
    QVERIFY(QTest::qWaitFor([&] { return readerFrames >= sent; }, kWaitMs));

    // The reader: every reading, whole, in order.
    const std::vector<long> numbers = ReadingNumbers(DecodeFrames(fromReader));
    QCOMPARE(static_cast<long>(numbers.size()), sent);
    for (long i = 0; i < sent; ++i) QCOMPARE(numbers[static_cast<std::size_t>(i)], i);
    QCOMPARE(fromReader.count('\r'), static_cast<qsizetype>(sent));

    // The TCP client that stopped reading was let go: past what its buffers held, the end.
    QByteArray fromStalled;
    QVERIFY(QTest::qWaitFor([&] { return !Drain(stalled, fromStalled); }, kWaitMs));
    close(stalled);

    // The Comm Port: the reading that came last arrives; what came before it is whole frames
    // in the order sent, with the oldest of the backlog gone.
    QByteArray fromComPort;
    const std::string last = "Flow" + std::to_string(sent - 1);
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                   Drain(comPort, fromComPort);
                   return fromComPort.endsWith(Frame(last));
                 },
                 kWaitMs),
             qPrintable(QString("%1 bytes from the Comm Port, ending %2; hub: %3")
                            .arg(fromComPort.size())
                            .arg(QString::fromLatin1(fromComPort.right(40).toHex(' ')))
                            .arg(HubLog().right(600))));
    const std::vector<long> onComPort = ReadingNumbers(DecodeFrames(fromComPort));
    QCOMPARE(fromComPort.count('\r'), static_cast<qsizetype>(onComPort.size()));
    QVERIFY(std::is_sorted(onComPort.begin(), onComPort.end()));
    QVERIFY(std::adjacent_find(onComPort.begin(), onComPort.end()) == onComPort.end());
    QVERIFY(onComPort.front() >= 0);
    QVERIFY(static_cast<long>(onComPort.size()) < sent);

    // Each said once; the Comm Port's program, reading again, is served as before.
    instrument->write(Frame("Flow" + std::to_string(sent)));
    const QByteArray next = Frame("Flow" + std::to_string(sent));
    QVERIFY(QTest::qWaitFor(
        [&] {
          Drain(comPort, fromComPort);
          return fromComPort.endsWith(next);
        },
        kWaitMs));
    close(comPort);
    QCOMPARE(HubLog().count(tcpFull), 1);
    QCOMPARE(HubLog().count(portFull), 1);
  }

  // Fifty clients come and go, three times over; the hub holds no more descriptors afterwards
  // than before, and once the first round has warmed it up, no more memory either.
  void fiftyClientsComeAndGoWithoutLeakingDescriptors() {
    QVERIFY(Start({"--listen", "127.0.0.1:0"}));
    Client first(tcpPort_);
    QVERIFY(first.Connected());
    QVERIFY(QTest::qWaitFor([&] { return HubLog().count(" connected") == 1; }, kWaitMs));
    const int before = OpenDescriptors(hub_->Pid());
    std::vector<long long> resident;
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < 50; ++i) {
        Client client(tcpPort_);
        QVERIFY(client.Connected());
        // Some leave in the middle of a frame, some after a whole one.
        client.Send(i % 2 == 0 ? Frame("?Sync") : Frame("?Sync").left(3));
        const int connected = 2 + round * 50 + i;
        QVERIFY(
            QTest::qWaitFor([&] { return HubLog().count(" connected") == connected; }, kWaitMs));
      }
      const int left = 50 * (round + 1);
      QVERIFY(QTest::qWaitFor([&] { return HubLog().count(" left") == left; }, kWaitMs));
      QCOMPARE(OpenDescriptors(hub_->Pid()), before);
      resident.push_back(ResidentKiB(hub_->Pid()));
    }
    qInfo("hub resident memory after each round of 50 clients: %lld, %lld, %lld KiB", resident[0],
          resident[1], resident[2]);
    // A few pages of allocator slack (under 1.3 KiB a client), not what a socket left behind
    // would hold. The address sanitizer keeps freed memory in quarantine on purpose, so there
    // only the descriptors can tell.
    if (!kAddressSanitizer) QVERIFY(resident[2] - resident[0] <= 128);
  }

  // A Comm Port someone mapped already is refused, never overwritten; the hub's own mapping
  // goes when it is told to stop, and it ends with 0.
  void sharedPortsAreNeverOverwrittenAndGoAtTheEnd() {
    PortsFolder& folder = *folder_;
    QVERIFY(QFile::link("/dev/null", folder.LinkPath(6)));
    const CliRun refused = RunCli({"hub", "--port", QString::number(kInstrumentPort), "--share",
                                   QString::number(kSharedPort), "--share", "6"});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains("com6 is mapped already"), refused.err.constData());
    QCOMPARE(QFile::symLinkTarget(folder.LinkPath(6)), QString("/dev/null"));
    QVERIFY(!QFileInfo(folder.LinkPath(kSharedPort)).isSymLink());  // taken back on the way out

    QVERIFY(Start({"--listen", "127.0.0.1:0", "--share", QString::number(kSharedPort)}));
    QVERIFY(QFileInfo(folder.LinkPath(kSharedPort)).isSymLink());
    QCOMPARE(hub_->Interrupt(), 0);
    QVERIFY(!QFileInfo(folder.LinkPath(kSharedPort)).exists());
    QVERIFY(QFileInfo(folder.LinkPath(kInstrumentPort)).isSymLink());  // the simulator's
  }

  // A --metrics host that is no address is a usage error found before anything is opened, like
  // one of --listen: here there is not even an instrument to open.
  void aMetricsHostThatIsNoAddressIsAUsageError() {
    const CliRun run =
        RunCli({"hub", "--port", "2", "--listen", "127.0.0.1:0", "--metrics", "nowhere:9105"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("--metrics nowhere: not an IP address") &&
                 run.err.contains("Usage: vevedo-cli hub"),
             run.err.constData());
  }

  // An endpoint open beyond loopback serves only the ranges allowed; anyone else is closed at
  // once and logged. Without --allow such an endpoint is refused at start.
  void aNonLoopbackEndpointServesOnlyTheAllowedRanges() {
    QHostAddress own;
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
      if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
        own = address;
    }
    if (own.isNull()) QSKIP("this machine has no address beyond loopback");
    const QString ownText = own.toString();
    const CliRun open = RunCli({"hub", "--port", "2", "--listen", ownText + ":0"});
    QCOMPARE(open.exitCode, 1);
    QVERIFY2(open.err.contains("not a loopback address"), open.err.constData());

    // A range the machine's own address is not in.
    const QString elsewhere =
        own.isInSubnet(QHostAddress("10.0.0.0"), 8) ? "172.16.0.0/12" : "10.0.0.0/8";
    QVERIFY(Start({"--listen", "127.0.0.1:0", "--listen", ownText + ":0", "--allow", elsewhere}));
    const QRegularExpression outside(QRegularExpression::escape("listening on " + ownText + ":") +
                                     R"((\d+))");
    const auto port = static_cast<quint16>(outside.match(HubLog()).captured(1).toUInt());
    QVERIFY(port != 0);
    QTcpSocket stranger;
    stranger.bind(own);
    stranger.connectToHost(own, port);
    QVERIFY(stranger.waitForConnected(5000));
    QVERIFY(QTest::qWaitFor([&] { return stranger.state() == QAbstractSocket::UnconnectedState; },
                            kWaitMs));
    QVERIFY2(HubLog().contains("refused " + ownText + ":"), qPrintable(HubLog()));
    Client local(tcpPort_);
    QVERIFY(local.Connected());
    local.SendCommand("?Sync");
    QVERIFY(local.WaitForFrame("Vers02.31"));
    hub_.reset();
    sim_.reset();

    // The same range allowed: served.
    QVERIFY(
        Start({"--listen", "127.0.0.1:0", "--listen", ownText + ":0", "--allow", ownText + "/32"}));
    const auto allowedPort = static_cast<quint16>(outside.match(HubLog()).captured(1).toUInt());
    QTcpSocket friendly;
    friendly.bind(own);
    friendly.connectToHost(own, allowedPort);
    QVERIFY(friendly.waitForConnected(5000));
    friendly.write(Frame("?Sync"));
    QVERIFY(QTest::qWaitFor([&] { return friendly.bytesAvailable() > 100; }, kWaitMs));
    QVERIFY(!HubLog().contains("refused"));
  }

  // The instrument goes away and comes back: the hub says so once, its clients stay connected,
  // and on its return "?Sync" goes out so that every client receives the configuration again.
  void clientsStayWhileTheInstrumentIsAway() {
    QVERIFY(Start({"--listen", "127.0.0.1:0"}));
    Client client(tcpPort_);
    QVERIFY(client.Connected());
    const auto readings = [&] {
      const std::vector<std::string> frames = client.Frames();
      return std::count_if(frames.begin(), frames.end(),
                           [](const std::string& text) { return text.starts_with("Flow"); });
    };
    QVERIFY(QTest::qWaitFor([&] { return readings() > 0; }, kWaitMs));
    sim_->Kill();
    QVERIFY(QTest::qWaitFor([&] { return HubLog().contains("lost Comm Port 2"); }, kWaitMs));
    QFile::remove(folder_->LinkPath(kInstrumentPort));
    sim_ = std::make_unique<SimProcess>(*folder_, kInstrumentPort,
                                        QStringList{"--log-commands", LogPath()});
    QVERIFY(sim_->Started());
    QVERIFY(client.WaitForFrame("Vers02.31"));
    QCOMPARE(client.Socket().state(), QAbstractSocket::ConnectedState);
    QCOMPARE(Logged(), std::vector<std::string>{"?Sync"});
    QCOMPARE(HubLog().count("lost Comm Port 2"), 1);
    const auto before = readings();
    QVERIFY(QTest::qWaitFor([&] { return readings() > before; }, kWaitMs));
  }
};

QTEST_GUILESS_MAIN(HubEndToEnd)
#include "hub_e2e_test.moc"
