#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

class QWidget;

namespace vevedo::ui {

// Paces a window's repaints to its screen: at most one per frame of the screen's refresh. At full
// speed the instrument sends a reading every 12.5 ms, more often than a 60 Hz screen shows
// anything, and every repaint costs the program a round trip to the display server. A repaint
// asked for within a frame of the last one is held and made at the program's next wake-up once
// the frame has passed (the next reading, as a rule), and never later than two frames after the
// last repaint. Nothing drawn is changed or dropped: the widgets take their new state at once and
// only the paint waits, so the screen always ends on the newest picture. An explicit repaint is
// paced like any other: nothing in the window needs the screen before the program next waits.
class FramePacer : public QObject {
  Q_OBJECT

 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // A frame of zero follows the window's screen; a test gives its own frame and clock.
  explicit FramePacer(QWidget* window, std::chrono::nanoseconds frame = {},
                      Clock now = &std::chrono::steady_clock::now);
  ~FramePacer() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::chrono::nanoseconds Frame() const;
  std::chrono::nanoseconds SincePaint() const;
  void ReleaseIfDue();
  void Release();

  QWidget* window_;
  std::chrono::nanoseconds frame_;
  Clock now_;
  std::optional<std::chrono::steady_clock::time_point> lastPaint_;
  QTimer fallback_;
  bool held_ = false;
  bool releasing_ = false;
};

}  // namespace vevedo::ui
