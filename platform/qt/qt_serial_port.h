#pragma once

#include <QObject>
#include <QSerialPort>
#include <functional>
#include <string>

#include "platform/serial_port.h"

namespace vevedo::platform {

// The serial port seam on QSerialPort. Received data raises the receive notification on the GUI
// thread once for every read-length piece waiting, so nothing is left behind until the next
// arrival. A vanished device (adapter unplugged, peer gone) closes the port: writes then fail and
// are dropped, and the port menu can reach a working port again.
class QtSerialPort : public QObject, public SerialPort {
  Q_OBJECT

 public:
  explicit QtSerialPort(QObject* parent = nullptr);
  ~QtSerialPort() override;

  void SetCommPort(int portNumber) override { portNumber_ = portNumber; }
  int CommPort() const override { return portNumber_; }
  void SetSettings(const std::string& settings) override { settings_ = settings; }
  void SetInputLen(int length) override { inputLen_ = length; }
  bool Open() override;
  void Close() override;
  bool IsOpen() const override { return port_.isOpen(); }
  std::vector<std::uint8_t> Input() override;
  bool Output(std::span<const std::uint8_t> bytes) override;
  void SetOnComm(std::function<void(int)> handler) override { onComm_ = std::move(handler); }

 private:
  void DataArrived();
  // Moves what the device holds into the port's buffer without raising the notification; true
  // when something came in.
  bool PullWaiting();
  void ErrorOccurred(QSerialPort::SerialPortError error);
  bool ApplySettings();

  QSerialPort port_;
  int portNumber_ = 1;
  std::string settings_ = kLineSettings;
  int inputLen_ = 0;
  std::function<void(int)> onComm_;
  bool delivering_ = false;
};

}  // namespace vevedo::platform
