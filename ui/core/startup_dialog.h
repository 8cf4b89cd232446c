#pragma once

#include "form/form.h"
#include "layout/layout_main_window.h"
#include "platform/serial_port.h"
#include "ui/core/port_selection.h"

namespace vevedo::ui {

inline constexpr char kStartupDialogName[] = "ZiriravStartup";
inline constexpr int kStartupDialogWidth = 5400;
inline constexpr int kStartupDialogHeight = 3405;

// The controls of the start-up dialog with their design captions and places (twips).
void BuildZiriravStartup(form::Form& form);

// The start-up dialog's behaviour: it tries each picked port by opening and closing it and lets
// the operator go on only with a port that opened.
class StartupDialog {
 public:
  StartupDialog(form::Form& form, platform::SerialPort& StartUpPort, PortSelection& selection);

  // Sizes and places the dialog in the work area and disables OK.
  void Form_Load(const form::Rect& workArea);
  void CommPortCbox_Click(int listIndex);
  // Display settings changed: keeps the active window inside the work area and places the dialog
  // again. `active` is null when no window of the program is active.
  void SysInfo1_DisplayChanged(const form::Rect& workArea, layout::ActiveWindow* active);

 private:
  void Place(const form::Rect& workArea);

  form::Form& form_;
  platform::SerialPort& StartUpPort_;
  PortSelection& selection_;
};

}  // namespace vevedo::ui
