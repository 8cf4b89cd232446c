#include "cli/link_watch.h"

namespace vevedo::cli {

LinkWatch::LinkWatch(InstrumentLink& link, std::ostream& err, QObject* parent)
    : QObject(parent), link_(link), err_(err) {
  link_.SetReopen(true);
  link_.onLost = [this](const std::string& reason) {
    silent_ = true;  // said here; "again" follows with the first reading
    err_ << "vevedo-cli: lost " << link_.Describe() << ": " << reason
         << "; trying to reopen it every second\n";
    err_.flush();
  };
  link_.onReopened = [this] {
    err_ << "vevedo-cli: " << link_.Describe() << " is open again\n";
    err_.flush();
    link_.Send(protocol::CommandText(protocol::Command::Sync));
  };
  // Once a second is often enough to notice silence and costs nothing while idle.
  timer_.setInterval(1000);
  connect(&timer_, &QTimer::timeout, this, &LinkWatch::Check);
  timer_.start();
}

bool LinkWatch::Up() const {
  const auto last = link_.LastReading();
  return link_.IsOpen() && last && std::chrono::steady_clock::now() - *last <= kSilence;
}

void LinkWatch::Check() {
  if (!link_.IsOpen()) return;  // the loss has been told already
  const bool up = Up();
  if (!up && !silent_) {
    silent_ = true;
    err_ << "vevedo-cli: no reading from the instrument on " << link_.Describe() << " for "
         << kSilence.count() / 1000 << " s; waiting\n";
    err_.flush();
  } else if (up && silent_) {
    silent_ = false;
    err_ << "vevedo-cli: readings from " << link_.Describe() << " again\n";
    err_.flush();
  }
}

}  // namespace vevedo::cli
