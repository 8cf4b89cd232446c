#include "platform/qt/qt_serial_port.h"

#include <QStringList>

#include "platform/port_names.h"

namespace vevedo::platform {

QtSerialPort::QtSerialPort(QObject* parent) : QObject(parent) {
  connect(&port_, &QSerialPort::readyRead, this, &QtSerialPort::DataArrived);
  connect(&port_, &QSerialPort::errorOccurred, this, &QtSerialPort::ErrorOccurred);
}

QtSerialPort::~QtSerialPort() { port_.close(); }

bool QtSerialPort::ApplySettings() {
  // "baud,parity,data bits,stop bits", as the instrument's line is described.
  const QStringList parts = QString::fromStdString(settings_).split(',');
  if (parts.size() != 4) return false;
  bool ok = false;
  const int baud = parts[0].trimmed().toInt(&ok);
  if (!ok) return false;
  const QString parity = parts[1].trimmed().toUpper();
  const int dataBits = parts[2].trimmed().toInt();
  const QString stopBits = parts[3].trimmed();
  QSerialPort::Parity qparity = QSerialPort::NoParity;
  if (parity == "E") qparity = QSerialPort::EvenParity;
  if (parity == "O") qparity = QSerialPort::OddParity;
  return port_.setBaudRate(baud) && port_.setParity(qparity) &&
         port_.setDataBits(static_cast<QSerialPort::DataBits>(dataBits)) &&
         port_.setStopBits(stopBits == "2" ? QSerialPort::TwoStop : QSerialPort::OneStop) &&
         port_.setFlowControl(QSerialPort::NoFlowControl);
}

bool QtSerialPort::Open() {
  if (port_.isOpen()) return false;  // already open, as the port object reports it
  port_.setPortName(QString::fromStdString(PortDeviceName(portNumber_)));
  if (!port_.open(QIODevice::ReadWrite)) return false;
  if (!ApplySettings()) {
    port_.close();
    return false;
  }
  return true;
}

void QtSerialPort::Close() {
  if (port_.isOpen()) port_.close();
}

std::vector<std::uint8_t> QtSerialPort::Input() {
  if (!port_.isOpen()) return {};
  const bool pulled = port_.bytesAvailable() == 0 && PullWaiting();
  if (!port_.isOpen()) return {};
  const QByteArray data = inputLen_ > 0 ? port_.read(inputLen_) : port_.readAll();
  // What the pull brought in beyond one read still needs its notification.
  if (pulled && !delivering_ && port_.bytesAvailable() > 0) {
    QMetaObject::invokeMethod(this, &QtSerialPort::DataArrived, Qt::QueuedConnection);
  }
  return {data.begin(), data.end()};
}

bool QtSerialPort::PullWaiting() {
  // QSerialPort fetches from the device only when the event loop gets to it, so bytes that were
  // waiting before the port was opened (stale input the main window's start discards) would
  // otherwise slip past this read and turn up later as if they had just arrived.
  const bool wasDelivering = delivering_;
  delivering_ = true;  // they are taken here, not announced
  const bool pulled = port_.waitForReadyRead(0);
  delivering_ = wasDelivering;
  if (port_.error() == QSerialPort::TimeoutError) port_.clearError();
  return pulled;
}

bool QtSerialPort::Output(std::span<const std::uint8_t> bytes) {
  if (!port_.isOpen()) return false;
  const qint64 written =
      port_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  return written == static_cast<qint64>(bytes.size());
}

void QtSerialPort::DataArrived() {
  if (delivering_ || !onComm_) return;
  delivering_ = true;
  // One notification per piece; stop if a handler took nothing, so a handler that does not read
  // cannot spin here.
  while (port_.isOpen() && port_.bytesAvailable() > 0) {
    const qint64 before = port_.bytesAvailable();
    onComm_(kComEvReceive);
    if (port_.isOpen() && port_.bytesAvailable() >= before) break;
  }
  delivering_ = false;
}

void QtSerialPort::ErrorOccurred(QSerialPort::SerialPortError error) {
  // Qt repeats these errors endlessly while a vanished device stays open.
  if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError) {
    port_.clearError();
    port_.close();
  }
}

}  // namespace vevedo::platform
