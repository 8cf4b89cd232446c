#pragma once

namespace vevedo::link {

// What the link asks of the main window beyond the control properties it writes itself: the
// readout redraws, the show-current operations of the choice lists, the password lock and the
// layout. The main window implements it; the link never includes the modules behind it.
class WindowHooks {
 public:
  virtual ~WindowHooks() = default;
  virtual void ShowMassFlowScr() = 0;
  virtual void ShowSetpointScr() = 0;
  virtual void ShowFullScaleScr() = 0;
  virtual void ShowValveScr() = 0;
  virtual void CBoxGasNames_Change() = 0;
  virtual void CBoxOutputNames_Change() = 0;
  virtual void CBoxSetpointNames_Change() = 0;
  virtual void CBoxValveNames_Change() = 0;
  virtual void ApplyPasswordLock() = 0;
  virtual void LayoutMainWindow() = 0;
};

}  // namespace vevedo::link
