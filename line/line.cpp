/*
 * Holds what every kind of line shares: a receive buffer filled through Received, the closed,
 * opening or open state, and the signals. Make picks the kind from the address. OpenAndWait turns
 * the asynchronous open into a call that waits by running the event loop.
 */
#include "line/line.h"

#include "line/serial_line.h"
#include "line/tcp_line.h"

namespace vevedo::line {

std::unique_ptr<Line> Line::Make(const LineAddress& address, const LineSettings& settings,
                                 QObject* parent) {
  if (address.IsNetwork()) return std::make_unique<TcpLine>(address, settings, parent);
  return std::make_unique<SerialLine>(address, settings, parent);
}

QByteArray Line::Read(qint64 maxSize) {
  // Zero, a negative size, or a size at least the buffered count takes everything and empties the
  // buffer. With 10 bytes held, Read(4) returns the first 4 and keeps 6.
  if (maxSize <= 0 || maxSize >= received_.size()) return std::exchange(received_, {});
  QByteArray taken = received_.left(maxSize);
  received_.remove(0, maxSize);
  return taken;
}

bool Line::Pull() {
  if (state_ != State::kOpen) return false;
  const qint64 before = received_.size();
  // The earlier flag is restored rather than cleared, so a Pull nested inside another keeps
  // readyRead silent until the outer one ends.
  const bool wasPulling = pulling_;
  pulling_ = true;
  FetchWaiting();
  pulling_ = wasPulling;
  return received_.size() > before;
}

void Line::Received(const char* data, qint64 size) {
  if (size <= 0) return;
  received_.append(data, size);
  // Bytes that arrive while opening are kept but not announced; SetOpen announces them later.
  if (!pulling_ && state_ == State::kOpen) emit readyRead();
}

void Line::SetOpen() {
  state_ = State::kOpen;
  emit opened();
  // What came while a device server agreed the settings is announced from the event loop, after
  // whoever opened the line has done with opening it.
  if (!received_.isEmpty()) {
    // Queued, so the signal comes after the opened() handlers and after the opener returns. The
    // check inside skips it if the line has since closed or been read empty.
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (IsOpen() && !received_.isEmpty()) emit readyRead();
        },
        Qt::QueuedConnection);
  }
}

void Line::FailOpen(OpenOutcome why) {
  // Closed before the signal, so handlers already see a closed line with no buffered bytes.
  SetClosed();
  emit openFailed(why);
}

void Line::SetLost(OpenOutcome why) {
  SetClosed();
  emit lost(why);
}

void Line::SetClosed() {
  state_ = State::kClosed;
  received_.clear();
}

OpenOutcome OpenAndWait(Line& line, QEventLoop::ProcessEventsFlags flags) {
  if (line.IsOpen()) return {};
  std::optional<OpenOutcome> outcome;
  QEventLoop loop;
  const auto done = [&](OpenOutcome result) {
    outcome = std::move(result);
    loop.quit();
  };
  // Both connections are made before Open because a serial port signals before Open returns; the
  // outcome is then already set and the loop is skipped.
  const QMetaObject::Connection opened =
      QObject::connect(&line, &Line::opened, &loop, [&] { done({}); });
  const QMetaObject::Connection failed =
      QObject::connect(&line, &Line::openFailed, &loop, [&](const OpenOutcome& why) { done(why); });
  // A line already opening is only waited for, not opened a second time.
  if (!line.IsOpening()) line.Open();
  if (!outcome) loop.exec(flags);
  QObject::disconnect(opened);
  QObject::disconnect(failed);
  // Covers the loop ending without either signal.
  return outcome.value_or(OpenOutcome{OpenFailure::kOther, "the open did not finish"});
}

}  // namespace vevedo::line
