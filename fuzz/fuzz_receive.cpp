// Arbitrary bytes, cut into arbitrary pieces, through the receive notification of a device link
// over the real main window: nothing may crash, hang or grow without bound, and the link's own
// state must stay within its rules.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "form/form.h"
#include "form/main_form_design.h"
#include "fuzz/receive_script.h"
#include "link/device_link.h"
#include "link/null_window_hooks.h"
#include "params/choice_lists.h"
#include "platform/null_serial_port.h"
#include "protocol/frame_crc.h"

namespace {

using vevedo::fuzz::Step;

// Hands out at most 24 queued bytes per read, so a larger step leaves the rest for later receive
// notifications and the final drain loop.
class LinePort : public vevedo::platform::NullSerialPort {
 public:
  std::vector<std::uint8_t> Input() override {
    const std::size_t take = std::min<std::size_t>(pending.size(), 24);
    std::vector<std::uint8_t> bytes(pending.begin(), pending.begin() + static_cast<long>(take));
    pending.erase(pending.begin(), pending.begin() + static_cast<long>(take));
    return bytes;
  }

  // Bytes queued by steps and not yet read, oldest first.
  std::deque<std::uint8_t> pending;
};

void Require(bool condition) {
  if (!condition) std::abort();
}

// The rules the link keeps whatever arrives.
void CheckInvariants(const vevedo::link::DeviceLink& link, const vevedo::form::Control& running,
                     const vevedo::form::Control& gases) {
  Require(link.receiveBuffer.size() <= vevedo::link::kMaxUnterminatedBytes);
  for (std::uint8_t byte : link.receiveBuffer) Require(byte != vevedo::protocol::kEndOfFrame);
  Require(link.FlowReplyCount >= 0 && link.FlowReplyCount < 9);
  Require(link.commCount == 0 || link.commCount == 45 || link.commCount == 47 ||
          link.commCount == 92);
  Require(running.text.size() <= 1);
  Require(gases.list.size() <= 10);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vevedo::form::Form form;
  vevedo::form::BuildMeterDuderaMain(form);
  using vevedo::params::kGasEntries;
  using vevedo::params::kUnitEntries;
  // Both lists are set before the link is built, so it starts with the full entry lists in place.
  form.SetList("CBoxUnitNames", std::vector<std::string>(kUnitEntries.begin(), kUnitEntries.end()));
  form.SetList("CBoxGasNames", std::vector<std::string>(kGasEntries.begin(), kGasEntries.end()));
  LinePort port;
  vevedo::link::NullWindowHooks hooks;
  vevedo::link::DeviceLink link(form, port, hooks);
  // These references stay valid for the whole run, because each control has its own heap block and
  // nothing is added to the form after this point.
  const vevedo::form::Control& running = form.Get("RunningLabel");
  const vevedo::form::Control& gases = form.Get("CBoxGasNames");

  const vevedo::fuzz::Script script = vevedo::fuzz::ReadScript(data, size);
  for (const Step& step : script.steps) {
    // A step either raises another comm event code or queues bytes and raises a receive
    // notification.
    if (step.kind == Step::Kind::OtherEvent) {
      link.MSComm1_OnComm(step.eventCode);
    } else {
      port.pending.insert(port.pending.end(), step.bytes.begin(), step.bytes.end());
      link.MSComm1_OnComm(vevedo::platform::kComEvReceive);
      // A tick step also queues a sync request and runs one transmit tick, so receiving and
      // sending interleave as the script orders them.
      if (step.tick) {
        link.SendPacket("?Sync");
        link.TransmitTick();
      }
    }
    CheckInvariants(link, running, gases);
  }
  // Bytes left behind by the 24-byte reads are delivered here one notification at a time, checking
  // the rules after each; the loop ends once Input has handed everything out.
  while (!port.pending.empty()) {
    link.MSComm1_OnComm(vevedo::platform::kComEvReceive);
    CheckInvariants(link, running, gases);
  }
  return 0;
}
