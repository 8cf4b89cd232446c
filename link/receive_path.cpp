#include <algorithm>

#include "link/device_link.h"
#include "link/frame_crc.h"

namespace vevedo::link {

void DeviceLink::MSComm1_OnComm(int eventCode) {
  if (eventCode != platform::kComEvReceive) return;
  ReadComm1();
  while (GetCommand()) {
    // A reply is at least a name, one value character, two check bytes and the end mark.
    if (replyCrIndex > 6) DispatchReply();
  }
}

void DeviceLink::ReadComm1() {
  const std::vector<std::uint8_t> input = port_.Input();
  receiveBuffer.insert(receiveBuffer.end(), input.begin(), input.end());

  const auto lastEnd = std::find(receiveBuffer.rbegin(), receiveBuffer.rend(), kEndOfFrame);
  const auto unterminated = static_cast<std::size_t>(lastEnd - receiveBuffer.rbegin());
  if (unterminated > kMaxUnterminatedBytes) {
    receiveBuffer.erase(receiveBuffer.end() - static_cast<std::ptrdiff_t>(unterminated),
                        receiveBuffer.end());
  }
}

bool DeviceLink::GetCommand() {
  replyCrIndex = -1;
  const auto end = std::find(receiveBuffer.begin(), receiveBuffer.end(), kEndOfFrame);
  if (end == receiveBuffer.end()) return false;
  replyCrIndex = static_cast<int>(end - receiveBuffer.begin());
  replyFrame.assign(receiveBuffer.begin(), end + 1);
  receiveBuffer.erase(receiveBuffer.begin(), end + 1);
  return true;
}

}  // namespace vevedo::link
