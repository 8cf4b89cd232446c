#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace vevedo::platform {

// The port's notification codes; only "received data waiting" is acted on.
inline constexpr int kComEvSend = 1;
inline constexpr int kComEvReceive = 2;

// The instrument's line: 9600 baud, no parity, 8 data bits, 1 stop bit.
inline constexpr char kLineSettings[] = "9600,N,8,1";

// A serial port as the program uses it: a port number 1 to 16, a settings text, a read length,
// open and close, input taken as bytes, output handed over without waiting, and a notification
// with an event code raised on the GUI thread.
class SerialPort {
 public:
  virtual ~SerialPort() = default;

  virtual void SetCommPort(int portNumber) = 0;
  virtual int CommPort() const = 0;
  virtual void SetSettings(const std::string& settings) = 0;
  virtual void SetInputLen(int length) = 0;

  // False when the port does not exist or is in use.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;

  // Removes and returns what is waiting, at most the read length (all of it when that is 0).
  virtual std::vector<std::uint8_t> Input() = 0;
  // Hands the bytes to the port; false when they could not be handed over.
  virtual bool Output(std::span<const std::uint8_t> bytes) = 0;

  virtual void SetOnComm(std::function<void(int eventCode)> handler) = 0;
};

}  // namespace vevedo::platform
