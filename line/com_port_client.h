#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "line/line_settings.h"
#include "line/telnet_codec.h"

namespace vevedo::line {

// The near end of a Telnet connection to a device server's serial port with the COM-PORT-OPTION:
// it offers the option, sets the far port's baud rate, data size, parity and stop size once the
// far end agrees, and checks each setting the far end answers with. Both directions are binary,
// so the instrument's bytes pass unchanged, a 0xFF among them included. Plain C++: bytes in,
// bytes to send back and data out.
class ComPortClient {
 public:
  enum class Progress { kNegotiating, kReady, kRefused };

  // The far port's answers to the settings, as the option numbers them.
  static constexpr std::uint8_t kSetBaudRate = 1;
  static constexpr std::uint8_t kSetDataSize = 2;
  static constexpr std::uint8_t kSetParity = 3;
  static constexpr std::uint8_t kSetStopSize = 4;
  static constexpr std::uint8_t kSetControl = 5;
  static constexpr std::uint8_t kServerOffset = 100;

  explicit ComPortClient(LineSettings wanted) : wanted_(wanted) {}

  // What the near end says first.
  std::vector<std::uint8_t> Start();
  // Takes bytes from the far end: the data among them is appended to `data`; returns what to
  // send back (possibly nothing).
  std::vector<std::uint8_t> Feed(std::span<const std::uint8_t> input,
                                 std::vector<std::uint8_t>& data);
  // The instrument's bytes, ready for the Telnet stream.
  static std::vector<std::uint8_t> Outgoing(std::span<const std::uint8_t> data);

  Progress State() const { return progress_; }
  // Why the far port was refused: the setting it answers differently, or its lack of the option.
  const std::string& Refusal() const { return refusal_; }

 private:
  void Negotiated(const telnet::Negotiation& negotiation, std::vector<std::uint8_t>& reply);
  void Answered(const std::vector<std::uint8_t>& payload);
  void Refuse(std::string why);

  LineSettings wanted_;
  telnet::Decoder decoder_;
  Progress progress_ = Progress::kNegotiating;
  std::string refusal_;
  bool settingsSent_ = false;
  std::set<std::uint8_t> answered_;          // settings the far port has confirmed
  std::set<std::pair<int, int>> repliedTo_;  // (verb, option) already answered once
};

}  // namespace vevedo::line
