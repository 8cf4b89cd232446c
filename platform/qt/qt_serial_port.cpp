#include "platform/qt/qt_serial_port.h"

#include <QMetaObject>

namespace vevedo::platform {

QtSerialPort::QtSerialPort(QObject* parent) : QObject(parent) {}

QtSerialPort::~QtSerialPort() {
  if (line_) line_->Close();
}

bool QtSerialPort::Open() {
  if (IsOpen() || opening_) return false;  // already open, as the port object reports it
  const std::optional<line::LineSettings> settings = line::ParseLineSettings(settings_);
  if (!settings) return false;
  resolver_.SetName({portNumber_, {}});
  const line::PortRoute route = resolver_.Resolve();
  if (!route.address) return false;
  if (!line_ || line_->Address() != *route.address || lineSettings_ != *settings) {
    line_ = line::Line::Make(*route.address, *settings);
    lineSettings_ = *settings;
    connect(line_.get(), &line::Line::readyRead, this, &QtSerialPort::DataArrived);
  }
  // A network line takes a moment to connect (at most Line::kConnectLimit). The window keeps
  // painting and its timers keep running meanwhile; the operator's input waits for the answer,
  // which the start-up dialog and the port menu need before they go on.
  opening_ = true;
  const bool open = line::OpenAndWait(*line_, QEventLoop::ExcludeUserInputEvents).Ok();
  opening_ = false;
  if (open && !held_.empty()) {
    line_->Write(held_);
    held_.clear();
  }
  return open;
}

void QtSerialPort::Close() {
  held_.clear();
  if (line_) line_->Close();
}

std::vector<std::uint8_t> QtSerialPort::Input() {
  if (!IsOpen()) return {};
  // Bytes that were waiting before the port was opened (stale input the main window's start
  // discards) must be taken by this read, not turn up later as if they had just arrived.
  const bool pulled = line_->BytesAvailable() == 0 && line_->Pull();
  if (!IsOpen()) return {};
  const QByteArray data = line_->Read(inputLen_);
  // What the pull brought in beyond one read still needs its notification.
  if (pulled && !delivering_ && line_->BytesAvailable() > 0) {
    QMetaObject::invokeMethod(this, &QtSerialPort::DataArrived, Qt::QueuedConnection);
  }
  return {data.begin(), data.end()};
}

bool QtSerialPort::Output(std::span<const std::uint8_t> bytes) {
  // The transmit timer may tick while a network line connects; what it hands over then goes out
  // on the line once it is open, as it would after a switch that took no time.
  if (opening_) {
    held_.insert(held_.end(), bytes.begin(), bytes.end());
    return true;
  }
  if (!IsOpen()) return false;
  return line_->Write(bytes);
}

void QtSerialPort::DataArrived() {
  if (delivering_ || !onComm_) return;
  delivering_ = true;
  // One notification per piece; stop if a handler took nothing, so a handler that does not read
  // cannot spin here.
  while (IsOpen() && line_->BytesAvailable() > 0) {
    const qint64 before = line_->BytesAvailable();
    onComm_(kComEvReceive);
    if (IsOpen() && line_->BytesAvailable() >= before) break;
  }
  delivering_ = false;
}

}  // namespace vevedo::platform
