#pragma once

#include <functional>
#include <memory>
#include <ostream>

#include "cli/instrument_link.h"
#include "cli/link_watch.h"
#include "protocol/frame_crc.h"

namespace vevedo::cli {

// The hub's one way to its instrument, and the only part of the hub that knows how the line is
// reached: vevedo-cli's own link on a serial port or a network address, which reopens a lost line
// once a second and asks "?Sync" again when it is back, so that every client receives the
// configuration anew.
// Clients stay connected meanwhile; what they send while the line is down is lost, as the
// window's pump loses a frame it cannot write.
class HubLine {
 public:
  HubLine(PortAddress address, std::ostream& err);

  // Opens the line; on failure says why and returns kExitPort, else kExitSuccess.
  int Open();
  // A whole frame whose check value holds. The link keeps its own pace on top of the hub's, so
  // frames are at least 100 ms apart on the wire whatever the timers do.
  void Write(const protocol::Frame& frame);
  // Told of every whole reply frame whose check value holds, as the instrument sent it.
  std::function<void(const protocol::Frame& frame)> onFrame;
  // Told after the frames of one read from the line, all of them, have gone to onFrame.
  std::function<void()> onFramesTold;

  InstrumentLink& Link() { return link_; }
  const LinkWatch& Watch() const { return *watch_; }

 private:
  InstrumentLink link_;
  std::ostream& err_;
  std::unique_ptr<LinkWatch> watch_;
};

}  // namespace vevedo::cli
