#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "cli/hub_core.h"

namespace vevedo::line {
class PseudoTerminal;
class PublishedLink;
}  // namespace vevedo::line

namespace vevedo::cli {

// A Comm Port the hub publishes: a pseudo-terminal whose slave is "comN" in the ports folder, so
// the window or any serial program opens it unchanged. It is a client of the hub only while a
// program holds it open; the terminal's master tells that (it reads "nobody" otherwise), and
// while nobody is there it is looked at a few times a second rather than watched, since a
// master without a slave holder is always ready and would keep the loop spinning.
class HubCommPort : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kLookForProgram{200};

  // `changed` runs after bytes from the program reached the core.
  HubCommPort(HubCore& core, int number, bool readOnly, std::ostream& err,
              std::function<void()> changed);
  ~HubCommPort() override;

  // Makes the terminal and its mapping; false with `error` set when either cannot be made (a
  // Comm Port mapped already is never replaced).
  bool Publish(const std::string& folder, std::string& error);
  // Moves the core's pending output for this port onto the terminal, as much as it takes; while
  // the terminal is full, nothing until it says it takes more.
  void Flush();
  const std::string& SlavePath() const;

 private:
  void Readable();
  void Writable();
  void LookForProgram();
  void Arrived();
  void Left();

  HubCore& core_;
  int number_;
  bool readOnly_;
  std::ostream& err_;
  std::function<void()> changed_;
  std::unique_ptr<line::PseudoTerminal> terminal_;
  std::unique_ptr<line::PublishedLink> link_;
  std::unique_ptr<QSocketNotifier> readable_;
  std::unique_ptr<QSocketNotifier> writable_;
  QTimer look_;
  int client_ = 0;  // the core's id while a program holds the port, else 0
};

}  // namespace vevedo::cli
