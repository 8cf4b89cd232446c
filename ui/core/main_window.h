#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "form/form.h"
#include "layout/layout_main_window.h"
#include "link/device_link.h"
#include "params/parameter_changes.h"
#include "platform/launcher.h"
#include "platform/message_box.h"
#include "platform/screen.h"
#include "platform/serial_port.h"
#include "ui/core/documents.h"
#include "ui/core/port_selection.h"
#include "ui/core/readout_drawing.h"

namespace vevedo::ui {

// Where the readouts are drawn: the Qt window measures text in the boxes' face and paints the
// pictures.
class ReadoutView {
 public:
  virtual ~ReadoutView() = default;
  virtual const TextMeasurer& Measurer() const = 0;
  virtual void Draw(std::string_view box, const ReadoutPicture& picture) = 0;
};

// The main window's behaviour, without a toolkit: its start, its menus and every handler act on
// the form model; the Qt window mirrors the model on widgets and forwards the operator's events.
class MeterDuderaMain : public link::WindowHooks {
 public:
  struct Platform {
    platform::SerialPort& MSComm1;
    platform::MessageBoxes& messageBoxes;
    platform::Launcher& launcher;
    platform::Screen& screen;
  };

  MeterDuderaMain(Platform platform, PortSelection& selection);

  // The start, in its fourteen steps; `localeDecimalMark` is the user's decimal mark.
  void Form_Load(char localeDecimalMark);
  void SwitchCommPort(int port);
  void MenuClick(std::string_view menu);
  void HandleDisplayChange(layout::ActiveWindow* active);
  void SetReadoutView(ReadoutView* view) { readoutView_ = view; }

  // The operator's events, forwarded by the toolkit binding.
  void ComboPicked(std::string_view box, int listIndex);
  void TextEdited(std::string_view box);
  // True when the key must not reach the box.
  bool KeyDown(std::string_view box, int& keyCode, int shift);
  // True when the focus must stay in the box.
  bool Validate(std::string_view box);

  // link::WindowHooks
  void ShowMassFlowScr() override;
  void ShowSetpointScr() override;
  void ShowFullScaleScr() override;
  void ShowValveScr() override;
  void CBoxGasNames_Change() override { params.CBoxGasNames_Change(); }
  void CBoxOutputNames_Change() override { params.CBoxOutputNames_Change(); }
  void CBoxSetpointNames_Change() override { params.CBoxSetpointNames_Change(); }
  void CBoxValveNames_Change() override { params.CBoxValveNames_Change(); }
  void ApplyPasswordLock() override { params.ApplyPasswordLock(); }
  void LayoutMainWindow() override;

  // What a readout box shows now (empty until its first redraw).
  const ReadoutPicture& Picture(std::string_view box) const;

  int TimerInterval() const { return timerInterval_; }
  bool Shown() const { return shown_; }

  form::Form form;
  link::DeviceLink link;
  params::ParameterChanges params;
  Documents documents;

 private:
  using RedrawFn = ReadoutPicture (*)(const form::Form&, const link::InstrumentRecord&,
                                      const TextMeasurer&, BoxSize);
  void Redraw(std::string_view box, ReadoutPicture& picture, RedrawFn draw);

  Platform platform_;
  PortSelection& selection_;
  std::optional<int> portInUse_;  // the port the link is on (open, or tried at the start)
  ReadoutView* readoutView_ = nullptr;
  ReadoutPicture massFlow_, setpoint_, fullScale_, valve_;
  int timerInterval_ = 3000;  // until the start sets the pump's pace
  bool shown_ = false;
};

}  // namespace vevedo::ui
