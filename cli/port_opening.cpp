/*
 * Opens a serial port for the instrument and turns each way it can fail into an OpenFailure with
 * its message. A PortAddress names either a numbered Comm Port, mapped to its device, or a device
 * path as given. OpenPort checks that the device exists, opens it, sorts the error, then applies
 * 9600,N,8,1 and closes the port again if that fails. ProbePort does the same and then closes the
 * port. The two text helpers turn an outcome into the sentence or the single word shown.
 */
#include "cli/port_opening.h"

#include <QFileInfo>

#include "platform/port_names.h"
#include "platform/serial_port.h"

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace vevedo::cli {
namespace {

#if defined(Q_OS_UNIX)
// QSerialPort says PermissionError both when its lock file is held and when the device refuses
// us; opening the device without the lock tells which.
OpenFailure ClassifyRefusal(const std::string& device) {
  // O_NOCTTY keeps the device from becoming the controlling terminal, and O_NONBLOCK keeps the
  // open from waiting on the line; the descriptor is only a test.
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    // The device lets us in without QSerialPort's lock, so the refusal came from the lock: someone
    // else holds the port.
    return OpenFailure::kBusy;
  }
  if (errno == EACCES || errno == EPERM) return OpenFailure::kPermission;
  if (errno == ENOENT || errno == ENXIO || errno == ENODEV) return OpenFailure::kMissing;
  return OpenFailure::kBusy;
}
#else
OpenFailure ClassifyRefusal(const std::string&) { return OpenFailure::kBusy; }
#endif

bool ApplyLineSettings(QSerialPort& port) {
  // The line the instrument speaks, as platform::kLineSettings describes it: 9600,N,8,1.
  static_assert(std::string_view(platform::kLineSettings) == "9600,N,8,1");
  // && stops at the first setter that fails, so errorString afterwards describes that one.
  return port.setBaudRate(QSerialPort::Baud9600) && port.setParity(QSerialPort::NoParity) &&
         port.setDataBits(QSerialPort::Data8) && port.setStopBits(QSerialPort::OneStop) &&
         port.setFlowControl(QSerialPort::NoFlowControl);
}

}  // namespace

std::string PortAddress::Device() const {
  // A positive number wins over `device`; 0 or below means a path was given directly.
  return number > 0 ? platform::PortDeviceName(number) : device;
}

std::string PortAddress::Describe() const {
  if (number <= 0) return device;
  return platform::CommPortCaption(number) + " (" + Device() + ")";
}

OpenOutcome OpenPort(QSerialPort& port, const PortAddress& address) {
  const std::string device = address.Device();
  if (device.empty()) return {OpenFailure::kMissing, {}};
#if defined(Q_OS_UNIX)
  // A link to nothing (a simulator that has gone, an adapter unplugged) is a missing device.
  if (!QFileInfo::exists(QString::fromStdString(device))) return {OpenFailure::kMissing, {}};
#endif
  port.setPortName(QString::fromStdString(device));
  if (!port.open(QIODevice::ReadWrite)) {
    const QSerialPort::SerialPortError error = port.error();
    const std::string detail = port.errorString().toStdString();
    // Read before clearing, so the same port object does not carry this error into a later open.
    port.clearError();
    switch (error) {
      case QSerialPort::DeviceNotFoundError:
        return {OpenFailure::kMissing, detail};
      case QSerialPort::PermissionError:
        // PermissionError is ambiguous here; ClassifyRefusal opens the device itself to choose
        // kBusy, kPermission or kMissing.
        return {ClassifyRefusal(device), detail};
      case QSerialPort::OpenError:
        return {OpenFailure::kBusy, detail};
      default:
        return {OpenFailure::kOther, detail};
    }
  }
  if (!ApplyLineSettings(port)) {
    const std::string detail = port.errorString().toStdString();
    port.close();
    return {OpenFailure::kOther, "cannot set 9600,N,8,1: " + detail};
  }
  return {};
}

OpenOutcome ProbePort(const PortAddress& address) {
  QSerialPort port;
  const OpenOutcome outcome = OpenPort(port, address);
  // Opened only as a test: the port is closed whatever happened, and only the outcome is returned.
  if (port.isOpen()) port.close();
  return outcome;
}

std::string OpenFailureText(const PortAddress& address, const OpenOutcome& outcome) {
  const std::string what = "cannot open " + address.Describe() + ": ";
  switch (outcome.failure) {
    case OpenFailure::kNone:
      return {};
    case OpenFailure::kMissing:
      return what + "no such device";
    case OpenFailure::kBusy:
      return what +
             "the port is busy: another program (the Vevedo window or another vevedo-cli, say) "
             "holds it";
    case OpenFailure::kPermission:
      return what +
             "permission denied: add your user to the dialout group (sudo usermod -aG dialout "
             "$USER) and log in again";
    case OpenFailure::kOther:
      break;
  }
  // kOther ends here: the port's own text, or "unknown error" when it gave none.
  return what + (outcome.detail.empty() ? "unknown error" : outcome.detail);
}

std::string OpenFailureWord(OpenFailure failure) {
  switch (failure) {
    case OpenFailure::kNone:
      return "available";
    case OpenFailure::kMissing:
      return "missing";
    case OpenFailure::kBusy:
      return "busy";
    case OpenFailure::kPermission:
      return "permission";
    case OpenFailure::kOther:
      break;
  }
  return "error";
}

}  // namespace vevedo::cli
