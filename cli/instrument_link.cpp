#include "cli/instrument_link.h"

#include <vector>

#include "protocol/frame_crc.h"

namespace vevedo::cli {

InstrumentLink::InstrumentLink(PortAddress address, QObject* parent)
    : QObject(parent), resolver_(std::move(address)) {
  pumpTimer_.setSingleShot(true);
  pumpTimer_.setTimerType(Qt::PreciseTimer);
  // One attempt a second, each started when the last has ended: a device server that does not
  // answer costs one socket at a time, never a pile of them.
  reopenTimer_.setSingleShot(true);
  reopenTimer_.setInterval(static_cast<int>(kReopenInterval.count()));
  connect(&pumpTimer_, &QTimer::timeout, this, &InstrumentLink::Pump);
  connect(&reopenTimer_, &QTimer::timeout, this, &InstrumentLink::TryReopen);
}

InstrumentLink::~InstrumentLink() { Close(); }

OpenOutcome InstrumentLink::Route() {
  const line::PortRoute route = resolver_.Resolve();
  if (!route.address) return route.failure;
  if (!line_ || line_->Address() != *route.address) {
    line_ = line::Line::Make(*route.address, line::InstrumentLineSettings());
    connect(line_.get(), &line::Line::readyRead, this, &InstrumentLink::DataArrived);
    connect(line_.get(), &line::Line::lost, this, &InstrumentLink::Lost);
    connect(line_.get(), &line::Line::opened, this, [this] {
      if (!std::exchange(reopening_, false)) return;
      Opened();
      // A line that drops again at once (a device server still starting) was never back.
      if (!IsOpen()) return;
      told_ = false;
      if (onReopened) onReopened();
    });
    connect(line_.get(), &line::Line::openFailed, this, [this] {
      if (std::exchange(reopening_, false)) reopenTimer_.start();
    });
  }
  return {};
}

OpenOutcome InstrumentLink::Open() {
  if (IsOpen()) return {};
  reopening_ = false;
  OpenOutcome outcome = Route();
  if (outcome.Ok()) outcome = line::OpenAndWait(*line_);
  if (outcome.Ok()) Opened();
  return outcome;
}

void InstrumentLink::Opened() {
  // Bytes left from before are not the answer to anything sent now.
  line_->Pull();
  line_->Read();
  decoder_.Pending().clear();
}

void InstrumentLink::Close() {
  reopenTimer_.stop();
  pumpTimer_.stop();
  queue_.clear();
  reopening_ = false;
  if (line_) line_->Close();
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
  if (IsOpen()) line_->Write(frame);
  if (!queue_.empty()) pumpTimer_.start(static_cast<int>(kCommandPace.count()));
}

int InstrumentLink::Listen(ReplyListener listener) {
  const int id = nextListener_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void InstrumentLink::Unlisten(int id) { listeners_.erase(id); }

void InstrumentLink::DataArrived() {
  const QByteArray data = line_->Read();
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
  if (onRepliesTold) onRepliesTold();
}

void InstrumentLink::Lost(const OpenOutcome& why) {
  pumpTimer_.stop();
  queue_.clear();
  decoder_.Pending().clear();
  lastLoss_ = why.detail.empty() ? "the line went away" : why.detail;
  if (onLost && !std::exchange(told_, true)) onLost(lastLoss_);
  if (reopen_) reopenTimer_.start();
  emit lineLost();
}

void InstrumentLink::TryReopen() {
  if (IsOpen() || reopening_) return;
  if (!Route().Ok()) {
    reopenTimer_.start();  // the mapping is not back yet
    return;
  }
  // Opened or failed arrives through the line's signals (a serial port's before Open returns).
  reopening_ = true;
  line_->Open();
}

}  // namespace vevedo::cli
