/*
 * Provides one process-wide object that watches a platform stop descriptor. It turns each readable
 * event into the stopRequested Qt signal and records that a stop was asked for.
 */
#include "cli/stop_signal.h"

#include <QSocketNotifier>

#include "platform/system.h"

namespace vevedo::cli {

StopSignal& StopSignal::Instance() {
  static StopSignal instance;
  return instance;
}

StopSignal::StopSignal() {
  const int descriptor = platform::StopRequestDescriptor();
  // With no descriptor, no notifier is made and only Arrived could set the flag.
  if (descriptor < 0) return;
  notifier_ = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &StopSignal::Arrived);
}

void StopSignal::Arrived() {
  if (notifier_ != nullptr) platform::ClearStopRequests(static_cast<int>(notifier_->socket()));
  requested_ = true;
  emit stopRequested();
}

}  // namespace vevedo::cli
