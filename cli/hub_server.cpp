#include "cli/hub_server.h"

#include <QTcpServer>
#include <QTcpSocket>

#include "cli/exit_codes.h"
#include "cli/host_address.h"
#include "cli/hub_comm_port.h"
#include "platform/port_names.h"

namespace vevedo::cli {
namespace {

// A TCP client's socket is given this much at a time; the rest waits in the core, where its
// bound holds, rather than in the socket's own buffer, which has none.
constexpr qint64 kSocketSlice = 4096;

}  // namespace

HubServer::HubServer(PortAddress instrument, std::ostream& err, QObject* parent)
    : QObject(parent), err_(err), line_(std::move(instrument), err) {
  pumpTimer_.setSingleShot(true);
  pumpTimer_.setTimerType(Qt::PreciseTimer);
  connect(&pumpTimer_, &QTimer::timeout, this, &HubServer::Pump);
  // Every frame of one read goes into the clients' output first, then each client is written
  // once: under a flood a send carries many frames, at 80 readings a second one.
  line_.onFrame = [this](const protocol::Frame& frame) { core_.FromInstrument(frame); };
  line_.onFramesTold = [this] {
    Report();  // a client past its bound goes before anything more is written to it
    FlushAll();
  };
}

HubServer::~HubServer() {
  for (auto& [id, client] : tcpClients_) {
    client.socket->disconnect(this);
    client.socket->abort();
    delete client.socket;
  }
  commPorts_.clear();  // their mappings go with them
  for (QTcpServer* server : servers_) delete server;
}

int HubServer::OpenInstrument() { return line_.Open(); }

bool HubServer::Listen(const QHostAddress& host, quint16 port, bool readOnly, std::string& error) {
  auto* server = new QTcpServer(this);
  if (!server->listen(host, port)) {
    error = "cannot listen on " + ShownHostPort(host, port) + ": " +
            server->errorString().toStdString();
    delete server;
    return false;
  }
  servers_.push_back(server);
  connect(server, &QTcpServer::newConnection, this,
          [this, server, readOnly] { Accept(server, readOnly); });
  err_ << "vevedo-cli: hub: listening on " << ShownHostPort(host, server->serverPort())
       << (readOnly ? " (read-only)" : "") << '\n';
  err_.flush();
  return true;
}

bool HubServer::Share(int number, bool readOnly, std::string& error) {
  auto port = std::make_unique<HubCommPort>(core_, number, readOnly, err_, [this] {
    Schedule();
    Report();
    FlushAll();
  });
  if (!port->Publish(platform::PortNamesFolder(), error)) return false;
  err_ << "vevedo-cli: hub: sharing as " << platform::CommPortCaption(number) << " ("
       << port->SlavePath() << ")" << (readOnly ? " (read-only)" : "") << '\n';
  err_.flush();
  commPorts_.push_back(std::move(port));
  return true;
}

bool HubServer::Allowed(const QHostAddress& peer) const {
  QHostAddress address = peer;
  bool mapped = false;
  const quint32 v4 = peer.toIPv4Address(&mapped);
  if (mapped) address = QHostAddress(v4);
  if (address.isLoopback()) return true;
  for (const auto& range : allowed_) {
    if (address.isInSubnet(range)) return true;
  }
  return false;
}

void HubServer::Accept(QTcpServer* server, bool readOnly) {
  while (QTcpSocket* socket = server->nextPendingConnection()) {
    const std::string peer = ShownHostPort(socket->peerAddress(), socket->peerPort());
    if (!Allowed(socket->peerAddress())) {
      err_ << "vevedo-cli: hub: refused " << peer << ": not in an --allow range\n";
      err_.flush();
      socket->abort();
      socket->deleteLater();
      continue;
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const int id = core_.AddClient(peer, readOnly, OutputOverflow::kDisconnect);
    tcpClients_[id].socket = socket;
    connect(socket, &QTcpSocket::readyRead, this, [this, id, socket] {
      const QByteArray bytes = socket->readAll();
      core_.FromClient(id, std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                     static_cast<std::size_t>(bytes.size())));
      Schedule();
      Report();
      FlushTcp(id);  // a refusal for a read-only client
    });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, id] { FlushTcp(id); });
    connect(socket, &QTcpSocket::disconnected, this, [this, id] { DropTcp(id, "left"); });
    err_ << "vevedo-cli: hub: " << peer << " connected" << (readOnly ? " (read-only)" : "") << '\n';
    err_.flush();
  }
}

void HubServer::DropTcp(int id, const char* why) {
  const auto found = tcpClients_.find(id);
  if (found == tcpClients_.end()) return;
  QTcpSocket* socket = found->second.socket;
  tcpClients_.erase(found);
  if (why != nullptr) {
    err_ << "vevedo-cli: hub: " << core_.Name(id) << " " << why << '\n';
    err_.flush();
  }
  core_.RemoveClient(id);
  socket->disconnect(this);
  socket->abort();
  socket->deleteLater();
}

void HubServer::FlushTcp(int id) {
  // Flushing says bytesWritten, which comes back here: the outer call finishes the work.
  if (flushing_) return;
  const auto found = tcpClients_.find(id);
  if (found == tcpClients_.end()) return;
  QTcpSocket* socket = found->second.socket;
  flushing_ = true;
  // Handed to the system now rather than on the event loop's next round through the socket's
  // write notifier: a reading costs each client one send and the hub one wake-up. A slice at a
  // time, for as long as the system takes them; what it does not take waits for bytesWritten.
  for (;;) {
    bool wrote = false;
    while (socket->bytesToWrite() < kSocketSlice) {
      const std::span<const std::uint8_t> pending = core_.Output(id);
      if (pending.empty()) break;
      const qint64 written = socket->write(reinterpret_cast<const char*>(pending.data()),
                                           static_cast<qint64>(pending.size()));
      if (written <= 0) break;
      core_.Consumed(id, static_cast<std::size_t>(written));
      wrote = true;
    }
    if (!wrote || !socket->flush()) break;
  }
  flushing_ = false;
}

void HubServer::FlushAll() {
  // Over a copy: a client whose peer is gone is let go from within its flush.
  std::vector<int> ids;
  for (const auto& entry : tcpClients_) ids.push_back(entry.first);
  for (int id : ids) FlushTcp(id);
  for (const auto& port : commPorts_) port->Flush();
}

void HubServer::Pump() {
  if (const std::optional<protocol::Frame> frame = core_.NextForLine(HubCore::Clock::now())) {
    line_.Write(*frame);
  }
  Schedule();
}

void HubServer::Schedule() {
  if (pumpTimer_.isActive()) return;
  const std::optional<HubCore::Clock::duration> due = core_.NextDue(HubCore::Clock::now());
  if (!due) return;
  pumpTimer_.start(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*due).count()));
}

void HubServer::Report() {
  const std::vector<std::string> messages = core_.TakeMessages();
  for (const std::string& message : messages) err_ << "vevedo-cli: hub: " << message << '\n';
  if (!messages.empty()) err_.flush();
  for (int id : core_.TakeDisconnects()) DropTcp(id, nullptr);  // said by the core
}

}  // namespace vevedo::cli
