#include "line/serial_line.h"

#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace vevedo::line {
namespace {

#if defined(Q_OS_UNIX)
// QSerialPort says PermissionError both when its lock file is held and when the device refuses
// us; opening the device without the lock tells which.
OpenFailure ClassifyRefusal(const std::string& device) {
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return OpenFailure::kBusy;
  }
  if (errno == EACCES || errno == EPERM) return OpenFailure::kPermission;
  if (errno == ENOENT || errno == ENXIO || errno == ENODEV) return OpenFailure::kMissing;
  return OpenFailure::kBusy;
}
#else
OpenFailure ClassifyRefusal(const std::string&) { return OpenFailure::kBusy; }
#endif

QSerialPort::Parity QtParity(LineSettings::Parity parity) {
  switch (parity) {
    case LineSettings::Parity::kEven:
      return QSerialPort::EvenParity;
    case LineSettings::Parity::kOdd:
      return QSerialPort::OddParity;
    case LineSettings::Parity::kNone:
      break;
  }
  return QSerialPort::NoParity;
}

}  // namespace

SerialLine::SerialLine(const LineAddress& address, const LineSettings& settings, QObject* parent)
    : Line(address, parent), settings_(settings) {
  connect(&port_, &QSerialPort::readyRead, this, &SerialLine::DataArrived);
  connect(&port_, &QSerialPort::errorOccurred, this, &SerialLine::ErrorOccurred);
}

SerialLine::~SerialLine() { port_.close(); }

OpenOutcome SerialLine::OpenPort() {
  const std::string& device = Address().device;
  if (device.empty()) return {OpenFailure::kMissing, {}};
#if defined(Q_OS_UNIX)
  // A link to nothing (a simulator that has gone, an adapter unplugged) is a missing device.
  if (!QFileInfo::exists(QString::fromStdString(device))) return {OpenFailure::kMissing, {}};
#endif
  port_.setPortName(QString::fromStdString(device));
  if (!port_.open(QIODevice::ReadWrite)) {
    const QSerialPort::SerialPortError error = port_.error();
    const std::string detail = port_.errorString().toStdString();
    port_.clearError();
    switch (error) {
      case QSerialPort::DeviceNotFoundError:
        return {OpenFailure::kMissing, {}};
      case QSerialPort::PermissionError:
        return {ClassifyRefusal(device), detail};
      case QSerialPort::OpenError:
        return {OpenFailure::kBusy, detail};
      default:
        return {OpenFailure::kOther, detail};
    }
  }
  const bool set =
      port_.setBaudRate(settings_.baud) && port_.setParity(QtParity(settings_.parity)) &&
      port_.setDataBits(static_cast<QSerialPort::DataBits>(settings_.dataBits)) &&
      port_.setStopBits(settings_.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) &&
      port_.setFlowControl(QSerialPort::NoFlowControl);
  if (!set) {
    const std::string detail = port_.errorString().toStdString();
    port_.close();
    return {OpenFailure::kOther, "cannot set the line settings: " + detail};
  }
  return {};
}

void SerialLine::Open() {
  if (state_ != State::kClosed) return;
  OpenOutcome outcome = OpenPort();
  if (outcome.Ok()) {
    SetOpen();
  } else {
    FailOpen(std::move(outcome));
  }
}

void SerialLine::Close() {
  SetClosed();
  if (port_.isOpen()) port_.close();
}

bool SerialLine::Write(std::span<const std::uint8_t> bytes) {
  if (!IsOpen()) return false;
  const qint64 written =
      port_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  port_.flush();  // onto the line now, so a sender's pace holds on the wire
  return written == static_cast<qint64>(bytes.size());
}

bool SerialLine::FetchWaiting() {
  // QSerialPort fetches from the device only when the event loop gets to it.
  const bool came = port_.waitForReadyRead(0);
  if (port_.error() == QSerialPort::TimeoutError) port_.clearError();
  if (port_.isOpen()) DataArrived();
  return came;
}

void SerialLine::DataArrived() {
  const QByteArray data = port_.readAll();
  Received(data.constData(), data.size());
}

void SerialLine::ErrorOccurred(QSerialPort::SerialPortError error) {
  // Qt repeats these errors endlessly while a vanished device stays open, so the port is closed
  // at the first one.
  if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError) return;
  std::string reason = "the device went away";
  if (const QString detail = port_.errorString(); !detail.isEmpty() && detail != "Unknown error") {
    reason += " (" + detail.toStdString() + ")";
  }
  port_.clearError();
  port_.close();
  if (IsOpen()) SetLost({OpenFailure::kLost, reason});
}

}  // namespace vevedo::line
