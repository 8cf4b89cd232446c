#include "link/device_link.h"
#include "protocol/frame_crc.h"

namespace vevedo::link {

DeviceLink::DeviceLink(form::Form& form, platform::SerialPort& port, WindowHooks& hooks)
    : form_(form), port_(port), hooks_(hooks) {}

void DeviceLink::SendPacket(std::string_view packet) {
  commQueue.push_back(protocol::CommandFrame(packet));
}

void DeviceLink::TransmitTick() {
  if (!commQueue.empty()) {
    // A frame that cannot be written is lost, not retried: the queue drains one frame a tick
    // while the port is unusable.
    port_.Output(commQueue.front());
    commQueue.pop_front();
  }
  if (record.RelayoutPending) {
    record.RelayoutPending = false;
    hooks_.LayoutMainWindow();
  }
}

}  // namespace vevedo::link
