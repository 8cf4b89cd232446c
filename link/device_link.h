#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>
#include <vector>

#include "form/form.h"
#include "link/instrument_record.h"
#include "link/window_hooks.h"
#include "platform/serial_port.h"
#include "protocol/frame_decoder.h"
#include "protocol/reply.h"

namespace vevedo::link {

using protocol::Frame;
using protocol::kMaxUnterminatedBytes;

// The main window's side of the device link: the command queue and its pump, the receive buffer
// and the reply dispatcher with the instrument record. Everything runs on the GUI thread.
class DeviceLink {
 public:
  DeviceLink(form::Form& form, platform::SerialPort& port, WindowHooks& hooks);
  // The receive buffer's public view refers into this object.
  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;

  // Frames a command text and appends it to commQueue; a comma goes out as a full stop.
  void SendPacket(std::string_view packet);
  // Queues the whole-configuration query.
  void ReadMeterParameters() { SendPacket("?Sync"); }

  // One tick of Timer2: at most one frame written, then the pending second layout.
  void TransmitTick();

  // The serial port's notification; acts on the receive event only.
  void MSComm1_OnComm(int eventCode);
  void ReadComm1();
  bool GetCommand();
  void DispatchReply();

  void ClearReceiveBuffer() { receiveBuffer.clear(); }
  int receiveLast() const { return static_cast<int>(receiveBuffer.size()) - 1; }

  // Told of every reply whose check value holds, after the link has handled it (whether or not
  // the window could act on all of it); for whatever keeps its own account of the readings, such
  // as a recording or a trend.
  std::function<void(const protocol::Reply&)> onReply;

  void SetDecimalSeparator(char mark) { decimalSeparator_ = mark; }
  char DecimalSeparator() const { return decimalSeparator_; }

  std::deque<Frame> commQueue;

 private:
  protocol::FrameDecoder decoder_;  // declared before the public view of its buffer

 public:
  // The bytes received and not yet cut out as frames (the decoder's own buffer).
  std::vector<std::uint8_t>& receiveBuffer = decoder_.Pending();
  Frame replyFrame;
  int replyCrIndex = -1;
  InstrumentRecord record;
  int FlowReplyCount = 0;
  int commCount = 0;  // next activity character (47, 45 or 92); 0 until the first Flow reply

 private:
  void ApplyReply(const protocol::Reply& reply);
  void ApplyFlow(double value);
  void TurnRunningLabel();
  void ApplyUnit(double value);
  void ApplyGasEntry(std::string_view value);
  void ShowSetpointValveFullScale();
  void ShowMaxFullScale(double value);
  std::string Format(double value) const;

  form::Form& form_;
  platform::SerialPort& port_;
  WindowHooks& hooks_;
  char decimalSeparator_ = '.';
};

}  // namespace vevedo::link
