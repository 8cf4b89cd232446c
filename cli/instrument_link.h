#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "line/line.h"
#include "line/port_route.h"
#include "protocol/command_set.h"
#include "protocol/frame_decoder.h"
#include "protocol/instrument_state.h"
#include "protocol/reply.h"

namespace vevedo::cli {

using line::OpenFailure;
using line::OpenOutcome;
using line::PortAddress;

// vevedo-cli's link to one instrument: its line opened (a serial port exclusively, or a device
// server on the network), commands written at the
// window's pace (one frame every 100 ms), received bytes cut into frames and every reply whose
// check value holds applied to an InstrumentState. It never polls: the instrument pushes "Flow"
// replies on its own, and everything here runs from the event loop.
//
// When the line goes (adapter unplugged, peer gone, device server stopped) the link closes it,
// tells its owner once and, if asked to, tries to reopen it once a second until it is back: one
// attempt at a time, each bounded, on the same mapping in the ports folder (never another port).
class InstrumentLink : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kCommandPace{100};
  static constexpr std::chrono::milliseconds kReopenInterval{1000};

  using ReplyListener =
      std::function<void(const protocol::Reply& reply, std::optional<protocol::Command> command)>;

  explicit InstrumentLink(PortAddress address, QObject* parent = nullptr);
  ~InstrumentLink() override;

  // Opens the line, waiting for a network line (at most line::Line::kConnectLimit).
  OpenOutcome Open();
  void Close();
  bool IsOpen() const { return line_ != nullptr && line_->IsOpen(); }
  const PortAddress& Address() const { return resolver_.Name(); }
  // "Comm Port 3 (/dev/ttyUSB0)", "tcp://lab-7:4001" ...: the line as messages name it.
  std::string Describe() const { return resolver_.Describe(); }

  // Frames the command text and queues it; frames leave one per kCommandPace, in order.
  void Send(std::string_view commandText);
  bool Idle() const { return queue_.empty(); }

  // Told of every reply whose check value holds, after it has been applied to State(). Returns
  // an id for Unlisten.
  int Listen(ReplyListener listener);
  void Unlisten(int id);
  // Called once the replies of one read from the line have all been told, so that a listener
  // passing them on can pass them on together.
  std::function<void()> onRepliesTold;

  // After a loss, try to reopen the port once a second (off by default: a short command ends).
  void SetReopen(bool reopen) { reopen_ = reopen; }
  bool Reopens() const { return reopen_; }
  // Called once when the open port is lost, with the reason, and once when it is open again.
  std::function<void(const std::string& reason)> onLost;
  std::function<void()> onReopened;
  // Why the line was last lost; empty while it never was.
  const std::string& LastLoss() const { return lastLoss_; }

 signals:
  // The open line was lost (after onLost): a wait for replies can end at once.
  void lineLost();

 public:
  const protocol::InstrumentState& State() const { return state_; }
  long long RejectedFrames() const { return rejected_; }
  // When the last "Flow" reply arrived, if one has.
  std::optional<std::chrono::steady_clock::time_point> LastReading() const { return lastReading_; }

 private:
  // Finds where the line leads now and makes its line object when that changed.
  OpenOutcome Route();
  void Opened();
  void DataArrived();
  void Lost(const OpenOutcome& why);
  void Pump();
  void TryReopen();

  line::PortResolver resolver_;
  std::unique_ptr<line::Line> line_;
  bool reopening_ = false;
  std::string lastLoss_;
  bool told_ = false;  // the owner has been told of a loss and not yet of the line's return
  QTimer pumpTimer_;
  QTimer reopenTimer_;
  std::deque<protocol::Frame> queue_;
  std::optional<std::chrono::steady_clock::time_point> lastWrite_;
  protocol::FrameDecoder decoder_;
  protocol::InstrumentState state_;
  long long rejected_ = 0;
  std::optional<std::chrono::steady_clock::time_point> lastReading_;
  std::map<int, ReplyListener> listeners_;
  int nextListener_ = 1;
  bool reopen_ = false;
};

}  // namespace vevedo::cli
