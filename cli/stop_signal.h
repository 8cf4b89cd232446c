#pragma once

#include <QObject>

class QSocketNotifier;

namespace vevedo::cli {

// Ctrl+C (SIGINT), SIGTERM and SIGHUP turned into a Qt signal on the event loop, so a long run
// ends between two rows, its file whole. Signals are process-wide, hence one instance.
class StopSignal : public QObject {
  Q_OBJECT

 public:
  static StopSignal& Instance();
  bool Requested() const { return requested_; }

 signals:
  void stopRequested();

 private:
  StopSignal();
  void Arrived();

  QSocketNotifier* notifier_ = nullptr;
  bool requested_ = false;
};

}  // namespace vevedo::cli
