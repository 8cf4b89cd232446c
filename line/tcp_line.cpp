/*
 * Drives a TCP line through closed, opening and open: Open starts the connect and a connect-time
 * limit, and Connected either opens a raw line at once or begins the COM-PORT-OPTION negotiation.
 * DataArrived then passes the received bytes on, through telnet_ when it is present. Socket
 * errors, disconnection and the timer all lead to SocketFailed, TimedOut or Fail. Each of these
 * sets state_ to kClosed before aborting the socket, because the abort emits disconnected again,
 * and a closed line ignores it.
 */
#include "line/tcp_line.h"

#include <vector>

namespace vevedo::line {

TcpLine::TcpLine(const LineAddress& address, const LineSettings& settings, QObject* parent)
    : Line(address, parent), settings_(settings) {
  // Single-shot, so each attempt gets exactly one limit; the precise timer type keeps the limit
  // close to kConnectLimit.
  limit_.setSingleShot(true);
  limit_.setTimerType(Qt::PreciseTimer);
  limit_.setInterval(kConnectLimit);
  connect(&limit_, &QTimer::timeout, this, &TcpLine::TimedOut);
  connect(&socket_, &QTcpSocket::connected, this, &TcpLine::Connected);
  connect(&socket_, &QTcpSocket::readyRead, this, &TcpLine::DataArrived);
  // A dropped connection can signal both errorOccurred and disconnected; the second call finds
  // state_ already kClosed and returns.
  connect(&socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
    // A look without waiting (Pull) reports a timeout when nothing is there: no failure.
    if (error != QAbstractSocket::SocketTimeoutError) SocketFailed();
  });
  connect(&socket_, &QTcpSocket::disconnected, this, &TcpLine::SocketFailed);
}

TcpLine::~TcpLine() {
  // SetClosed comes first, so the disconnection that the abort reports is not taken as a loss.
  SetClosed();
  socket_.abort();
}

void TcpLine::Open() {
  if (state_ != State::kClosed) return;
  // Clears whatever socket and Telnet state the previous attempt left, so the new connect starts
  // from nothing.
  socket_.abort();
  telnet_.reset();
  state_ = State::kOpening;
  // The one limit covers both the TCP connect and, for rfc2217, the settings negotiation; it is
  // stopped only by SetOpen or Fail.
  limit_.start();
  socket_.connectToHost(QString::fromStdString(Address().host),
                        static_cast<quint16>(Address().port));
}

void TcpLine::Close() {
  limit_.stop();
  SetClosed();  // first: the abort below reports the disconnection, which is no loss
  socket_.abort();
  telnet_.reset();
}

void TcpLine::Connected() {
  // A connected signal that arrives after a timeout or a Close is ignored.
  if (state_ != State::kOpening) return;
  // The instrument's replies are small and paced: each should leave the far end at once.
  socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
  socket_.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
  if (Address().kind == LineAddress::Kind::kTcp) {
    limit_.stop();
    SetOpen();
    return;
  }
  // For rfc2217 the line stays kOpening: the client's opening negotiation goes out here, and
  // DataArrived opens the line once the far port reports ready.
  telnet_.emplace(settings_);
  const std::vector<std::uint8_t> start = telnet_->Start();
  socket_.write(reinterpret_cast<const char*>(start.data()), static_cast<qint64>(start.size()));
}

void TcpLine::DataArrived() {
  // The bytes are read before the state check, so they leave the socket's buffer either way.
  const QByteArray bytes = socket_.readAll();
  if (state_ == State::kClosed) return;
  if (!telnet_) {
    Received(bytes.constData(), bytes.size());
    return;
  }
  std::vector<std::uint8_t> data;
  // Feed splits the socket bytes into instrument data, placed in data, and the negotiation answer
  // it returns for the far end.
  const std::vector<std::uint8_t> reply =
      telnet_->Feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                              static_cast<std::size_t>(bytes.size())),
                    data);
  if (!reply.empty()) {
    socket_.write(reinterpret_cast<const char*>(reply.data()), static_cast<qint64>(reply.size()));
  }
  if (state_ == State::kOpening) {
    if (telnet_->State() == ComPortClient::Progress::kRefused) {
      // A refusal ends the attempt, and any data that came with it is dropped.
      return Fail({OpenFailure::kRefused, telnet_->Refusal()});
    }
    // What the far port sent while the settings were agreed is the instrument's, and is kept.
    Received(reinterpret_cast<const char*>(data.data()), static_cast<qint64>(data.size()));
    if (telnet_->State() == ComPortClient::Progress::kReady) {
      limit_.stop();
      SetOpen();
    }
    return;
  }
  Received(reinterpret_cast<const char*>(data.data()), static_cast<qint64>(data.size()));
}

void TcpLine::SocketFailed() {
  if (state_ == State::kClosed) return;
  const QAbstractSocket::SocketError error = socket_.error();
  const std::string words = socket_.errorString().toStdString();
  // A line that was open is lost; one still opening failed to open, and its failure is classed by
  // the socket's error below.
  if (state_ == State::kOpen) {
    OpenOutcome why{OpenFailure::kLost, error == QAbstractSocket::RemoteHostClosedError
                                            ? "the far end closed the connection"
                                            : "the connection failed (" + words + ")"};
    state_ = State::kClosed;  // first: the abort reports the disconnection again
    socket_.abort();
    telnet_.reset();
    SetLost(std::move(why));
    return;
  }
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
      return Fail({OpenFailure::kRefused, "connection refused"});
    case QAbstractSocket::HostNotFoundError:
      return Fail({OpenFailure::kMissing, "host " + Address().host + " not found"});
    case QAbstractSocket::RemoteHostClosedError:
      // The TCP connection was made, but the far end closed it before the line opened.
      return Fail({OpenFailure::kOther, "the far end closed the connection at once"});
    default:
      return Fail({OpenFailure::kOther, words});
  }
}

void TcpLine::TimedOut() {
  if (state_ != State::kOpening) return;
  // The count is divided by 1000 and truncated to whole seconds: 5000 gives "5 s", 2500 gives "2
  // s".
  const std::string limit = std::to_string(kConnectLimit.count() / 1000) + " s";
  // telnet_ is set only after the TCP connect succeeded, so only the negotiation was still
  // pending.
  if (telnet_) {
    return Fail(
        {OpenFailure::kOther, "the far end did not agree the line settings within " + limit});
  }
  Fail({OpenFailure::kOther, "no answer within " + limit});
}

void TcpLine::Fail(OpenOutcome why) {
  limit_.stop();
  state_ = State::kClosed;  // first: the abort reports a disconnection
  socket_.abort();
  telnet_.reset();
  FailOpen(std::move(why));
}

bool TcpLine::Write(std::span<const std::uint8_t> bytes) {
  if (!IsOpen()) return false;
  qint64 written = 0;
  if (telnet_) {
    // Outgoing doubles every 0xFF, so the escaped buffer can be longer than bytes.
    const std::vector<std::uint8_t> escaped = ComPortClient::Outgoing(bytes);
    written = socket_.write(reinterpret_cast<const char*>(escaped.data()),
                            static_cast<qint64>(escaped.size()));
    // A complete escaped write counts as all of bytes, so the comparison below measures the
    // caller's bytes, not the escaped ones.
    if (written == static_cast<qint64>(escaped.size())) written = static_cast<qint64>(bytes.size());
  } else {
    written = socket_.write(reinterpret_cast<const char*>(bytes.data()),
                            static_cast<qint64>(bytes.size()));
  }
  // flush hands the bytes to the socket now instead of at the event loop's next turn.
  socket_.flush();
  return written == static_cast<qint64>(bytes.size());
}

// Polls without waiting; the timeout this reports when nothing is there is filtered out in the
// errorOccurred handler.
bool TcpLine::FetchWaiting() { return socket_.waitForReadyRead(0); }

}  // namespace vevedo::line
