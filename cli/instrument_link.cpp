#include "cli/instrument_link.h"

#include <vector>

#include "protocol/frame_crc.h"

namespace vevedo::cli {

InstrumentLink::InstrumentLink(PortAddress address, QObject* parent)
    : QObject(parent), address_(std::move(address)) {
  pumpTimer_.setSingleShot(true);
  pumpTimer_.setTimerType(Qt::PreciseTimer);
  reopenTimer_.setInterval(static_cast<int>(kReopenInterval.count()));
  connect(&pumpTimer_, &QTimer::timeout, this, &InstrumentLink::Pump);
  connect(&reopenTimer_, &QTimer::timeout, this, &InstrumentLink::TryReopen);
  connect(&port_, &QSerialPort::readyRead, this, &InstrumentLink::DataArrived);
  connect(&port_, &QSerialPort::errorOccurred, this, &InstrumentLink::ErrorOccurred);
}

InstrumentLink::~InstrumentLink() { Close(); }

OpenOutcome InstrumentLink::Open() {
  if (port_.isOpen()) return {};
  const OpenOutcome outcome = OpenPort(port_, address_);
  if (outcome.Ok()) {
    // Bytes left from before are not the answer to anything sent now.
    port_.clear(QSerialPort::Input);
    decoder_.Pending().clear();
  }
  return outcome;
}

void InstrumentLink::Close() {
  reopenTimer_.stop();
  pumpTimer_.stop();
  queue_.clear();
  if (port_.isOpen()) port_.close();
}

void InstrumentLink::Send(std::string_view commandText) {
  queue_.push_back(protocol::CommandFrame(commandText));
  if (!pumpTimer_.isActive()) Pump();
}

void InstrumentLink::Pump() {
  if (queue_.empty()) return;
  const auto now = std::chrono::steady_clock::now();
  if (lastWrite_ && now - *lastWrite_ < kCommandPace) {
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(kCommandPace - (now - *lastWrite_));
    pumpTimer_.start(static_cast<int>(wait.count()));
    return;
  }
  const protocol::Frame frame = std::move(queue_.front());
  queue_.pop_front();
  lastWrite_ = now;
  // As the window's pump does: a frame that cannot be written is lost, not retried.
  if (port_.isOpen()) {
    port_.write(reinterpret_cast<const char*>(frame.data()), static_cast<qint64>(frame.size()));
    port_.flush();  // onto the line now, so the pace holds on the wire, not just in the buffer
  }
  if (!queue_.empty()) pumpTimer_.start(static_cast<int>(kCommandPace.count()));
}

int InstrumentLink::Listen(ReplyListener listener) {
  const int id = nextListener_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void InstrumentLink::Unlisten(int id) { listeners_.erase(id); }

void InstrumentLink::DataArrived() {
  const QByteArray data = port_.readAll();
  decoder_.Feed(std::span(reinterpret_cast<const std::uint8_t*>(data.constData()),
                          static_cast<std::size_t>(data.size())));
  protocol::Frame frame;
  while (decoder_.Next(frame)) {
    const std::optional<protocol::Reply> reply = protocol::ParseReply(frame);
    if (!reply) continue;  // too short to be a reply: line noise, dropped silently
    if (!reply->checkValid) {
      ++rejected_;
      continue;
    }
    const std::optional<protocol::Command> command = state_.Apply(*reply);
    if (command == protocol::Command::Flow) lastReading_ = std::chrono::steady_clock::now();
    // A listener may unlisten itself (or another) while being told: it runs from a copy, and the
    // walk goes on from the next id still listening.
    for (auto next = listeners_.begin(); next != listeners_.end();) {
      const int id = next->first;
      const ReplyListener listener = next->second;
      listener(*reply, command);
      next = listeners_.upper_bound(id);
    }
  }
}

void InstrumentLink::ErrorOccurred(QSerialPort::SerialPortError error) {
  // Qt reports these without end while a vanished device stays open, so the port is closed at
  // the first one.
  if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError) return;
  std::string reason = "the device went away";
  if (const QString detail = port_.errorString(); !detail.isEmpty() && detail != "Unknown error") {
    reason += " (" + detail.toStdString() + ")";
  }
  port_.clearError();
  port_.close();
  pumpTimer_.stop();
  queue_.clear();
  decoder_.Pending().clear();
  if (onLost) onLost(reason);
  if (reopen_) reopenTimer_.start();
}

void InstrumentLink::TryReopen() {
  if (port_.isOpen()) {
    reopenTimer_.stop();
    return;
  }
  if (!Open().Ok()) return;
  reopenTimer_.stop();
  if (onReopened) onReopened();
}

}  // namespace vevedo::cli
