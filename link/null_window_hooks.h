#pragma once

#include "link/window_hooks.h"

namespace vevedo::link {

// Window hooks with no window behind them, for the link driven on its own (benchmarks, fuzzing,
// tests of the record and the form). A caller that wants some of the calls overrides just those.
class NullWindowHooks : public WindowHooks {
 public:
  void ShowMassFlowScr() override {}
  void ShowSetpointScr() override {}
  void ShowFullScaleScr() override {}
  void ShowValveScr() override {}
  void CBoxGasNames_Change() override {}
  void CBoxOutputNames_Change() override {}
  void CBoxSetpointNames_Change() override {}
  void CBoxValveNames_Change() override {}
  void ApplyPasswordLock() override {}
  void LayoutMainWindow() override {}
};

}  // namespace vevedo::link
