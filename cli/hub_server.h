#pragma once

#include <QHostAddress>
#include <QObject>
#include <QPair>
#include <QTimer>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/hub_core.h"
#include "cli/hub_line.h"

class QTcpServer;
class QTcpSocket;

namespace vevedo::cli {

class HubCommPort;

// The hub's event-loop shell around HubCore: its TCP endpoints and shared Comm Ports, the line
// to the instrument, the pace timer and the log. Every rule lives in the core; this only moves
// bytes and says what the core decided.
class HubServer : public QObject {
  Q_OBJECT

 public:
  HubServer(PortAddress instrument, std::ostream& err, QObject* parent = nullptr);
  ~HubServer() override;

  // Opens the instrument: kExitSuccess, or kExitPort having said why.
  int OpenInstrument();
  // Clients from outside loopback are accepted only from these ranges.
  void Allow(std::vector<QPair<QHostAddress, int>> ranges) { allowed_ = std::move(ranges); }
  // A TCP endpoint; false with `error` set when it cannot listen. The address taken is logged.
  bool Listen(const QHostAddress& host, quint16 port, bool readOnly, std::string& error);
  // A pseudo-terminal published as Comm Port `number`; false with `error` set when the number is
  // mapped already or the terminal cannot be made.
  bool Share(int number, bool readOnly, std::string& error);

  const HubCore& Core() const { return core_; }
  HubLine& Line() { return line_; }

 private:
  struct TcpClient {
    QTcpSocket* socket = nullptr;
  };

  void Accept(QTcpServer* server, bool readOnly);
  void FlushTcp(int id);
  void FlushAll();
  void Pump();
  void Schedule();
  void Report();
  // Lets a client go; `why` is logged unless null.
  void DropTcp(int id, const char* why);
  bool Allowed(const QHostAddress& peer) const;

  std::ostream& err_;
  HubCore core_;
  HubLine line_;
  QTimer pumpTimer_;
  std::vector<QPair<QHostAddress, int>> allowed_;
  std::vector<QTcpServer*> servers_;
  std::map<int, TcpClient> tcpClients_;
  std::vector<std::unique_ptr<HubCommPort>> commPorts_;
  bool flushing_ = false;
};

}  // namespace vevedo::cli
