#pragma once

#include <QSerialPort>

#include "line/line.h"

namespace vevedo::line {

// A serial device, opened exclusively at the given settings, without flow control.
class SerialLine : public Line {
  Q_OBJECT

 public:
  SerialLine(const LineAddress& address, const LineSettings& settings, QObject* parent = nullptr);
  ~SerialLine() override;

  void Open() override;
  void Close() override;
  bool Write(std::span<const std::uint8_t> bytes) override;

 protected:
  bool FetchWaiting() override;

 private:
  OpenOutcome OpenPort();
  void DataArrived();
  void ErrorOccurred(QSerialPort::SerialPortError error);

  LineSettings settings_;
  QSerialPort port_;
};

}  // namespace vevedo::line
