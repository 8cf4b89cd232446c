#pragma once

// Stand-ins for the seams that cannot run in a test: the operator's answers to message boxes, the
// screen's work area, and a serial line the test plays the instrument on. Plain C++, shared by the
// display-less tests and the Qt tests.

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "form/control.h"
#include "platform/message_box.h"
#include "platform/screen.h"
#include "platform/serial_port.h"

namespace vevedo::testing {

// The operator's answers to message boxes, given in advance; every box shown is recorded. A box
// without a scripted answer is closed: OK for a box that has nothing else, else Cancel or No.
class ScriptedMessageBoxes : public platform::MessageBoxes {
 public:
  struct Shown {
    std::string text;
    std::string caption;
    platform::MsgButtons buttons;
    bool operator==(const Shown&) const = default;
  };
  platform::MsgAnswer Show(const std::string& text, const std::string& caption,
                           platform::MsgButtons buttons) override {
    shown.push_back({text, caption, buttons});
    if (!answers.empty()) {
      const platform::MsgAnswer answer = answers.front();
      answers.pop_front();
      return answer;
    }
    if (buttons == platform::MsgButtons::Ok) return platform::MsgAnswer::Ok;
    return buttons == platform::MsgButtons::YesNo ? platform::MsgAnswer::No
                                                  : platform::MsgAnswer::Cancel;
  }
  void Answer(platform::MsgAnswer answer) { answers.push_back(answer); }

  std::deque<platform::MsgAnswer> answers;
  std::vector<Shown> shown;
};

// A screen whose work area the test sets.
class FixedScreen : public platform::Screen {
 public:
  form::Rect WorkArea() const override { return area; }
  form::Rect area{0, 0, 15360, 11520};  // 1024 x 768 pixels at 15 twips a pixel
};

// A serial port on which only the port numbers in `present` open. The test plays the instrument:
// Receive() hands bytes to the port and raises the receive notification, as the real port does.
class LinePort : public platform::SerialPort {
 public:
  void SetCommPort(int portNumber) override { port_ = portNumber; }
  int CommPort() const override { return port_; }
  void SetSettings(const std::string& text) override { settings = text; }
  void SetInputLen(int length) override { inputLen = length; }
  bool Open() override {
    opened.push_back(port_);
    open_ = present.count(port_) != 0;
    return open_;
  }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }

  std::vector<std::uint8_t> Input() override {
    const std::size_t take =
        inputLen > 0 ? std::min<std::size_t>(pending.size(), inputLen) : pending.size();
    std::vector<std::uint8_t> bytes(pending.begin(), pending.begin() + take);
    pending.erase(pending.begin(), pending.begin() + take);
    return bytes;
  }
  bool Output(std::span<const std::uint8_t> bytes) override {
    if (!open_) return false;
    written.emplace_back(bytes.begin(), bytes.end());
    return true;
  }
  void SetOnComm(std::function<void(int eventCode)> handler) override {
    onComm_ = std::move(handler);
  }

  // Bytes arriving from the instrument, read out as the port's notifications ask for them.
  void Receive(std::span<const std::uint8_t> bytes) {
    pending.insert(pending.end(), bytes.begin(), bytes.end());
    while (!pending.empty() && onComm_) onComm_(platform::kComEvReceive);
  }

  std::set<int> present;
  std::vector<int> opened;  // every port number an open was tried on, in order
  std::string settings;
  int inputLen = 0;
  std::deque<std::uint8_t> pending;
  std::vector<std::vector<std::uint8_t>> written;

 private:
  int port_ = 1;
  bool open_ = false;
  std::function<void(int)> onComm_;
};

}  // namespace vevedo::testing
