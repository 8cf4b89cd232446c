#include "ui/frame_pacer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace vevedo::ui {
namespace {

constexpr double kUsualRefreshHz = 60.0;

}  // namespace

FramePacer::FramePacer(QWidget* window, std::chrono::nanoseconds frame, Clock now)
    : QObject(window), window_(window), frame_(frame), now_(std::move(now)) {
  fallback_.setSingleShot(true);
  fallback_.setTimerType(Qt::PreciseTimer);
  connect(&fallback_, &QTimer::timeout, this, &FramePacer::Release);
  // Every wake-up of the program ends here before it waits again: the cheapest moment to paint
  // what was held, in a wake-up the program makes anyway.
  if (auto* dispatcher = QAbstractEventDispatcher::instance(thread())) {
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &FramePacer::ReleaseIfDue);
  }
  window_->installEventFilter(this);
}

FramePacer::~FramePacer() = default;

std::chrono::nanoseconds FramePacer::Frame() const {
  if (frame_ > std::chrono::nanoseconds::zero()) return frame_;
  const QScreen* screen = window_->screen();
  double hz = screen != nullptr ? screen->refreshRate() : 0.0;
  // A screen that reports nothing sensible is taken for the usual kind.
  if (!(hz >= 1.0 && hz <= 1000.0)) hz = kUsualRefreshHz;
  return std::chrono::nanoseconds(static_cast<std::int64_t>(1e9 / hz));
}

std::chrono::nanoseconds FramePacer::SincePaint() const {
  if (!lastPaint_) return std::chrono::nanoseconds::max();
  return now_() - *lastPaint_;
}

bool FramePacer::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_ || event->type() != QEvent::UpdateRequest || releasing_) return false;
  const std::chrono::nanoseconds frame = Frame();
  const std::chrono::nanoseconds since = SincePaint();
  if (since < frame) {
    // Qt asks for no further repaint while this request is outstanding; the widgets' new state
    // gathers in the window's dirty region until the release.
    if (!held_) {
      held_ = true;
      fallback_.start(std::chrono::ceil<std::chrono::milliseconds>(2 * frame - since));
    }
    return true;
  }
  held_ = false;
  fallback_.stop();
  lastPaint_ = now_();
  return false;
}

void FramePacer::ReleaseIfDue() {
  if (held_ && SincePaint() >= Frame()) Release();
}

void FramePacer::Release() {
  if (!held_) return;
  held_ = false;
  fallback_.stop();
  lastPaint_ = now_();
  releasing_ = true;
  QEvent request(QEvent::UpdateRequest);
  QCoreApplication::sendEvent(window_, &request);
  releasing_ = false;
}

}  // namespace vevedo::ui
