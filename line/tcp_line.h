#pragma once

#include <QTcpSocket>
#include <QTimer>
#include <optional>

#include "line/com_port_client.h"
#include "line/line.h"

namespace vevedo::line {

// A TCP connection to a device server: raw bytes ("tcp://"), or Telnet with the COM-PORT-OPTION
// ("rfc2217://"), where the line is open only once the far port has taken the settings. One
// socket for the line's whole life: a reopen aborts whatever the last attempt left.
class TcpLine : public Line {
  Q_OBJECT

 public:
  TcpLine(const LineAddress& address, const LineSettings& settings, QObject* parent = nullptr);
  ~TcpLine() override;

  void Open() override;
  void Close() override;
  bool Write(std::span<const std::uint8_t> bytes) override;

 protected:
  bool FetchWaiting() override;

 private:
  void Connected();
  void DataArrived();
  void SocketFailed();
  void TimedOut();
  void Fail(OpenOutcome why);

  LineSettings settings_;
  QTcpSocket socket_;
  QTimer limit_;
  std::optional<ComPortClient> telnet_;
};

}  // namespace vevedo::line
