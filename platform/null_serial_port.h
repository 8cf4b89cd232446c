#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/serial_port.h"

namespace vevedo::platform {

// A port with no line behind it: always open, takes every write and drops it, has nothing to
// read. For the link driven on its own (benchmarks, fuzzing, tests that only queue commands); a
// caller that serves input overrides Input().
class NullSerialPort : public SerialPort {
 public:
  void SetCommPort(int) override {}
  int CommPort() const override { return 1; }
  void SetSettings(const std::string&) override {}
  void SetInputLen(int) override {}
  bool Open() override { return true; }
  void Close() override {}
  bool IsOpen() const override { return true; }
  std::vector<std::uint8_t> Input() override { return {}; }
  bool Output(std::span<const std::uint8_t>) override { return true; }
  void SetOnComm(std::function<void(int)>) override {}
};

}  // namespace vevedo::platform
