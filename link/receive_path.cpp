#include "link/device_link.h"

namespace vevedo::link {

void DeviceLink::MSComm1_OnComm(int eventCode) {
  if (eventCode != platform::kComEvReceive) return;
  ReadComm1();
  while (GetCommand()) {
    // A reply is at least a name, one value character, two check bytes and the end mark.
    if (replyCrIndex > 6) DispatchReply();
  }
}

void DeviceLink::ReadComm1() { decoder_.Feed(port_.Input()); }

bool DeviceLink::GetCommand() {
  replyCrIndex = -1;
  if (!decoder_.Next(replyFrame)) return false;
  replyCrIndex = static_cast<int>(replyFrame.size()) - 1;
  return true;
}

}  // namespace vevedo::link
