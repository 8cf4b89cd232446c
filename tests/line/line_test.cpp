// The lines themselves on loopback, against far ends scripted here: what goes in comes out, a
// loss is told once, and failed opens leave nothing behind.

#include "line/line.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>
#include <vector>

#include "line/telnet_codec.h"

using vevedo::line::Line;
using vevedo::line::LineAddress;
using vevedo::line::LineSettings;
using vevedo::line::OpenFailure;
using vevedo::line::OpenOutcome;
namespace telnet = vevedo::line::telnet;

namespace {

const LineSettings k9600N81{};

LineAddress Local(LineAddress::Kind kind, quint16 port) { return {kind, {}, "127.0.0.1", port}; }

int OpenDescriptors() {
  return static_cast<int>(
      QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

// A device server's Telnet end written from the protocol, not from our client: it agrees to the
// COM-PORT-OPTION, answers each setting with the value asked for, and echoes the data it gets.
class EchoingDeviceServer : public QObject {
 public:
  EchoingDeviceServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      socket_ = server_.nextPendingConnection();
      connect(socket_, &QTcpSocket::readyRead, this, [this] { Take(socket_->readAll()); });
    });
  }
  quint16 Port() const { return server_.serverPort(); }
  // The far end goes, its connection with it.
  void Drop() {
    server_.close();
    if (socket_ != nullptr) socket_->abort();
  }
  QByteArray data;  // what arrived as data, unescaped

 private:
  void Take(const QByteArray& bytes) {
    std::vector<std::uint8_t> in(bytes.begin(), bytes.end());
    std::vector<std::uint8_t> plain;
    std::vector<telnet::Event> events;
    decoder_.Feed(in, plain, events);
    std::vector<std::uint8_t> out;
    for (const telnet::Event& event : events) {
      if (const auto* n = std::get_if<telnet::Negotiation>(&event)) {
        if (n->verb == telnet::kWill) telnet::AppendNegotiation(out, telnet::kDo, n->option);
        if (n->verb == telnet::kDo) telnet::AppendNegotiation(out, telnet::kWill, n->option);
      } else {
        std::vector<std::uint8_t> answer = std::get<telnet::Subnegotiation>(event).payload;
        answer[0] = static_cast<std::uint8_t>(answer[0] + 100);
        telnet::AppendSubnegotiation(out, telnet::kOptionComPort, answer);
      }
    }
    data.append(reinterpret_cast<const char*>(plain.data()), static_cast<qsizetype>(plain.size()));
    telnet::AppendEscaped(out, plain);
    socket_->write(reinterpret_cast<const char*>(out.data()), static_cast<qint64>(out.size()));
  }

  QTcpServer server_;
  QTcpSocket* socket_ = nullptr;
  telnet::Decoder decoder_;
};

}  // namespace

class LineTest : public QObject {
  Q_OBJECT

 private slots:
  void everyByteValuePassesATelnetLineBothWays() {
    EchoingDeviceServer server;
    std::unique_ptr<Line> line =
        Line::Make(Local(LineAddress::Kind::kRfc2217, server.Port()), k9600N81);
    QVERIFY(vevedo::line::OpenAndWait(*line).Ok());
    std::vector<std::uint8_t> all(512);
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(255 - i % 256);
    QVERIFY(line->Write(all));
    const QByteArray expected(reinterpret_cast<const char*>(all.data()),
                              static_cast<qsizetype>(all.size()));
    QByteArray echoed;
    QTRY_COMPARE((echoed += line->Read(), echoed.size()), expected.size());
    QCOMPARE(server.data, expected);
    QCOMPARE(echoed, expected);
  }

  void aLostLineIsToldOnceAndIsClosed_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("tcp") << static_cast<int>(LineAddress::Kind::kTcp);
    QTest::newRow("rfc2217") << static_cast<int>(LineAddress::Kind::kRfc2217);
  }

  void aLostLineIsToldOnceAndIsClosed() {
    QFETCH(int, kind);
    EchoingDeviceServer server;
    std::unique_ptr<Line> line =
        Line::Make(Local(static_cast<LineAddress::Kind>(kind), server.Port()), k9600N81);
    QSignalSpy lost(line.get(), &Line::lost);
    QVERIFY(vevedo::line::OpenAndWait(*line).Ok());
    server.Drop();
    QTRY_COMPARE(lost.count(), 1);
    QVERIFY(!line->IsOpen());
    QVERIFY(!line->Write(std::vector<std::uint8_t>{1, 2, 3}));
    // Nothing more is said about it: the socket's error and its disconnection come from the same
    // read, and whatever they left queued is handled here before counting again.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(lost.count(), 1);
    QCOMPARE(lost.front().front().value<OpenOutcome>().failure, OpenFailure::kLost);
  }

  void failedOpensLeaveNoSocketBehind() {
    QTcpServer reserve;
    reserve.listen(QHostAddress::LocalHost, 0);
    const quint16 port = reserve.serverPort();
    reserve.close();  // nothing listens there now
    std::unique_ptr<Line> line = Line::Make(Local(LineAddress::Kind::kTcp, port), k9600N81);
    QCOMPARE(vevedo::line::OpenAndWait(*line).failure, OpenFailure::kRefused);
    const int before = OpenDescriptors();
    for (int attempt = 0; attempt < 50; ++attempt) {
      QCOMPARE(vevedo::line::OpenAndWait(*line).failure, OpenFailure::kRefused);
    }
    QCOMPARE(OpenDescriptors(), before);
  }

  void aSerialLineToNothingIsMissing() {
    std::unique_ptr<Line> line =
        Line::Make({LineAddress::Kind::kSerial, "/dev/vevedo-no-such-tty", {}, 0}, k9600N81);
    const OpenOutcome outcome = vevedo::line::OpenAndWait(*line);
    QCOMPARE(outcome.failure, OpenFailure::kMissing);
    QVERIFY(!line->IsOpen());
  }
};

QTEST_GUILESS_MAIN(LineTest)
#include "line_test.moc"
