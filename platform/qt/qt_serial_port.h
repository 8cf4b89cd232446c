#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "line/line.h"
#include "line/port_route.h"
#include "platform/serial_port.h"

namespace vevedo::platform {

// The serial port seam on the line layer: Comm Port N is whatever the ports folder maps it to (a
// device, or a device server at a network address) and otherwise the system's serial port N.
// Received data raises the receive notification on the GUI thread once for every read-length
// piece waiting, so nothing is left behind until the next arrival. A vanished line (adapter
// unplugged, device server gone) closes the port: writes then fail and are dropped, and the port
// menu can reach a working port again.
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
  bool IsOpen() const override { return line_ != nullptr && line_->IsOpen(); }
  std::vector<std::uint8_t> Input() override;
  bool Output(std::span<const std::uint8_t> bytes) override;
  void SetOnComm(std::function<void(int)> handler) override { onComm_ = std::move(handler); }

 private:
  void DataArrived();

  line::PortResolver resolver_;
  std::unique_ptr<line::Line> line_;
  line::LineSettings lineSettings_;
  int portNumber_ = 1;
  std::string settings_ = kLineSettings;
  int inputLen_ = 0;
  std::function<void(int)> onComm_;
  bool delivering_ = false;
  bool opening_ = false;
  std::vector<std::uint8_t> held_;  // written while a network line was still connecting
};

}  // namespace vevedo::platform
