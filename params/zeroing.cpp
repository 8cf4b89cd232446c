/*
 * Queues Zero only once the operator answers OK to the zero-flow warning; Cancel or closing sends
 * nothing.
 */
#include "params/parameter_changes.h"

namespace vevedo::params {

void ParameterChanges::ZeroMeter_Click() {
  if (messageBoxes_.Show("Warning!  Check that there is zero flow through the meter",
                         platform::kProgramTitle,
                         platform::MsgButtons::OkCancel) == platform::MsgAnswer::Ok) {
    link_.SendPacket("Zero");
  }
}

}  // namespace vevedo::params
