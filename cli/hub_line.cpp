/*
 * Adapts the instrument link to whole frames: replies from the link become rebuilt frames for
 * onFrame, and frames written go out as their text.
 */
#include "cli/hub_line.h"

#include <string>

#include "cli/exit_codes.h"
#include "cli/session.h"

namespace vevedo::cli {

HubLine::HubLine(PortAddress address, std::ostream& err) : link_(std::move(address)), err_(err) {
  link_.Listen([this](const protocol::Reply& reply, std::optional<protocol::Command>) {
    if (!onFrame) return;
    // A reply whose check holds is rebuilt byte for byte from its name and value.
    std::string text(reply.name);
    text += reply.value;
    onFrame(protocol::BuildFrame(text));
  });
  link_.onRepliesTold = [this] {
    if (onFramesTold) onFramesTold();
  };
}

int HubLine::Open() {
  if (const int code = OpenLink(link_, err_); code != kExitSuccess) return code;
  // Made only once the link is open, so Watch() needs a successful Open first.
  watch_ = std::make_unique<LinkWatch>(link_, err_);
  return kExitSuccess;
}

void HubLine::Write(const protocol::Frame& frame) {
  // The link is given the text alone, without the check bytes and end mark.
  if (frame.size() < 3) return;
  link_.Send({reinterpret_cast<const char*>(frame.data()), frame.size() - 3});
}

}  // namespace vevedo::cli
