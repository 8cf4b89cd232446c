/*
 * Serves the hub to a serial program through a pseudo-terminal published as a numbered Comm Port.
 * Publish opens the terminal, makes the published link and starts a timer that probes the terminal
 * until a read stops failing, which shows a program is present. Only then is a client registered
 * with HubCore and reading enabled. Bytes read go to FromClient, and Flush writes the core's
 * pending output back, consuming what the terminal took. A failed read or write unregisters the
 * client and resumes probing, so the same port can serve the next program.
 */
#include "cli/hub_comm_port.h"

#include <array>

#include "line/pseudo_terminal.h"
#include "platform/port_names.h"

namespace vevedo::cli {

HubCommPort::HubCommPort(HubCore& core, int number, bool readOnly, std::ostream& err,
                         std::function<void()> changed)
    : core_(core), number_(number), readOnly_(readOnly), err_(err), changed_(std::move(changed)) {
  look_.setInterval(static_cast<int>(kLookForProgram.count()));
  connect(&look_, &QTimer::timeout, this, &HubCommPort::LookForProgram);
}

HubCommPort::~HubCommPort() {
  // A client_ of 0 means no client is registered.
  if (client_ != 0) core_.RemoveClient(client_);
}

const std::string& HubCommPort::SlavePath() const {
  static const std::string kNone;
  // Without a terminal, as before Publish, an empty path is returned.
  return terminal_ ? terminal_->SlavePath() : kNone;
}

bool HubCommPort::Publish(const std::string& folder, std::string& error) {
  const std::string port = platform::CommPortCaption(number_);
  terminal_ = std::make_unique<line::PseudoTerminal>(line::PseudoTerminal::Slave::kReleased);
  if (!terminal_->Ready()) {
    error = port + ": " + terminal_->Error();
    return false;
  }
  link_ = std::make_unique<line::PublishedLink>(folder, number_, terminal_->SlavePath(),
                                                line::PublishedLink::Existing::kRefuse);
  if (!link_->Made()) {
    error = port + ": " + link_->Error();
    return false;
  }
  readable_ = std::make_unique<QSocketNotifier>(terminal_->Master(), QSocketNotifier::Read);
  writable_ = std::make_unique<QSocketNotifier>(terminal_->Master(), QSocketNotifier::Write);
  // Both stay off until a program arrives: Arrived enables reading, and Flush enables writing only
  // when a write falls short.
  readable_->setEnabled(false);
  writable_->setEnabled(false);
  connect(readable_.get(), &QSocketNotifier::activated, this, &HubCommPort::Readable);
  connect(writable_.get(), &QSocketNotifier::activated, this, &HubCommPort::Flush);
  look_.start();
  return true;
}

void HubCommPort::LookForProgram() {
  std::array<std::uint8_t, 512> buffer{};
  const long count = terminal_->ReadSome(buffer);
  if (count < 0) return;  // nobody yet
  Arrived();
  if (count > 0) {
    // Data read by the probe itself is passed on once Arrived has registered the client.
    core_.FromClient(client_, std::span(buffer).first(static_cast<std::size_t>(count)));
    changed_();
  }
}

void HubCommPort::Arrived() {
  look_.stop();
  const std::string name = platform::CommPortCaption(number_);
  client_ = core_.AddClient(name, readOnly_, OutputOverflow::kDropOldest);
  readable_->setEnabled(true);
  err_ << "vevedo-cli: hub: a program opened " << name << (readOnly_ ? " (read-only)" : "") << '\n';
  err_.flush();
}

void HubCommPort::Left() {
  core_.RemoveClient(client_);
  client_ = 0;
  readable_->setEnabled(false);
  writable_->setEnabled(false);
  look_.start();
  err_ << "vevedo-cli: hub: " << platform::CommPortCaption(number_) << " was closed\n";
  err_.flush();
}

void HubCommPort::Readable() {
  std::array<std::uint8_t, 4096> buffer{};
  bool received = false;
  for (;;) {
    const long count = terminal_->ReadSome(buffer);
    // Reads until the terminal has nothing more, then signals a change once for the whole batch.
    if (count == 0) break;
    if (count < 0) {
      Left();
      break;
    }
    core_.FromClient(client_, std::span(buffer).first(static_cast<std::size_t>(count)));
    received = true;
  }
  if (received) changed_();
}

void HubCommPort::Flush() {
  while (client_ != 0) {
    const std::span<const std::uint8_t> pending = core_.Output(client_);
    if (pending.empty()) break;
    const long count = terminal_->WriteSome(pending);
    if (count < 0) {
      Left();
      return;
    }
    // Only the bytes the terminal accepted are consumed; the rest stay pending.
    core_.Consumed(client_, static_cast<std::size_t>(count));
    if (static_cast<std::size_t>(count) < pending.size()) {
      // The program is not reading: wait until the terminal takes more.
      writable_->setEnabled(true);
      return;
    }
  }
  // With nothing pending or no client, write notification is switched off so the notifier does not
  // keep firing.
  if (writable_) writable_->setEnabled(false);
}

}  // namespace vevedo::cli
