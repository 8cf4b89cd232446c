#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QObject>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>

#include "line/line_address.h"
#include "line/line_settings.h"
#include "line/open_outcome.h"

namespace vevedo::line {

// A line to an instrument: a serial port, a raw TCP connection or a Telnet connection with the
// COM-PORT-OPTION, opened from its address, driven from the event loop and never blocking it.
// Received bytes wait in the line until read; readyRead() says when more came. A line that goes
// away once open (adapter unplugged, device server stopped, connection dropped) closes itself
// and says lost(), once.
class Line : public QObject {
  Q_OBJECT

 public:
  // The longest an open may take: connecting and, for a device server, agreeing the settings.
  static constexpr std::chrono::milliseconds kConnectLimit{3000};

  static std::unique_ptr<Line> Make(const LineAddress& address, const LineSettings& settings,
                                    QObject* parent = nullptr);

  const LineAddress& Address() const { return address_; }

  // Starts opening. Exactly one of opened() and openFailed() follows, within kConnectLimit;
  // for a serial port before Open() returns.
  virtual void Open() = 0;
  // Closes at once; nothing is said about it.
  virtual void Close() = 0;
  bool IsOpen() const { return state_ == State::kOpen; }
  bool IsOpening() const { return state_ == State::kOpening; }

  qint64 BytesAvailable() const { return received_.size(); }
  // Removes and returns at most `maxSize` received bytes (all of them when it is 0).
  QByteArray Read(qint64 maxSize = 0);
  // Hands the bytes to the line without waiting; false when it is not open or did not take all.
  virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
  // Takes in what the system already holds for the line, without waiting and without
  // readyRead(); true when something came.
  bool Pull();

 signals:
  void opened();
  void openFailed(const vevedo::line::OpenOutcome& why);
  void readyRead();
  void lost(const vevedo::line::OpenOutcome& why);

 protected:
  enum class State { kClosed, kOpening, kOpen };

  Line(LineAddress address, QObject* parent) : QObject(parent), address_(std::move(address)) {}

  // For the kinds: bytes that came in, the line's open, its failed open and its loss.
  void Received(const char* data, qint64 size);
  void SetOpen();
  void FailOpen(OpenOutcome why);
  void SetLost(OpenOutcome why);
  // Closed by its owner: what was received and not read goes with it.
  void SetClosed();
  // Fetches waiting bytes from the system now (through Received); true when some came.
  virtual bool FetchWaiting() = 0;

  State state_ = State::kClosed;

 private:
  LineAddress address_;
  QByteArray received_;
  bool pulling_ = false;
};

// Opens the line and runs the event loop (with `flags`) until it is open or has failed, at most
// Line::kConnectLimit. For callers that need the answer before they go on.
OpenOutcome OpenAndWait(Line& line, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

}  // namespace vevedo::line
