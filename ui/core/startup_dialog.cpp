/*
 * Builds the start-up dialog's controls into the form model and runs the dialog's behaviour on
 * that model. BuildZiriravStartup adds the window, a port list with one caption per port number, a
 * message label, a meter frame whose Vevedo option is checked and whose other two options are
 * disabled, and OK. Form_Load resets the size, centres the dialog in the work area and disables
 * OK. Each port pick opens and closes that port, and only a port that opened is stored in the
 * shared PortSelection and enables OK. A display change re-centres the dialog.
 */
#include "ui/core/startup_dialog.h"

#include <cmath>
#include <string>

#include "form/control_names.h"
#include "layout/window_placement.h"
#include "platform/port_names.h"
#include "protocol/leading_number.h"

namespace vevedo::ui {
namespace {

// `namedBy` is the label whose caption names the control; it stays empty for controls that have
// none.
void Add(form::Form& form, const char* name, form::Kind kind, const char* container,
         std::string text, form::Rect rect, const char* namedBy = "") {
  form::Control control;
  control.name = name;
  control.kind = kind;
  control.container = container;
  control.text = std::move(text);
  control.rect = rect;
  control.namedBy = namedBy;
  form.Add(std::move(control));
}

}  // namespace

void BuildZiriravStartup(form::Form& form) {
  Add(form, kStartupDialogName, form::Kind::Window, "", "Startup",
      {0, 0, kStartupDialogWidth, kStartupDialogHeight});
  Add(form, form::names::SelectPortLbl, form::Kind::Label, kStartupDialogName,
      "Select Serial Port Channel", {360, 360, 2295, 255});
  Add(form, form::names::CommPortCbox, form::Kind::ComboBox, kStartupDialogName, "None",
      {360, 720, 1935, 315}, form::names::SelectPortLbl);
  std::vector<std::string> ports;
  // Both port numbers are included, so the list holds one caption per port from first to last.
  for (int port = platform::kFirstPortNumber; port <= platform::kLastPortNumber; ++port) {
    ports.push_back(platform::CommPortCaption(port));
  }
  form.SetList(form::names::CommPortCbox, std::move(ports));
  Add(form, form::names::MsgLbl, form::Kind::Label, kStartupDialogName, "", {240, 1320, 2535, 255});
  form.SetForeColour(form::names::MsgLbl, form::kDarkRed);
  Add(form, form::names::MeterSelectFrame, form::Kind::Frame, kStartupDialogName, "Meter Selection",
      {2880, 240, 2175, 1575});
  Add(form, form::names::MeterVedaruSelect, form::Kind::OptionButton, form::names::MeterSelectFrame,
      "Vedaru Meter", {240, 360, 1815, 255});
  form.SetEnabled(form::names::MeterVedaruSelect, false);
  Add(form, form::names::MeterZuvizedSelect, form::Kind::OptionButton,
      form::names::MeterSelectFrame, "Zuvized Series", {240, 720, 1815, 255});
  form.SetEnabled(form::names::MeterZuvizedSelect, false);
  Add(form, form::names::SeriesDuderaSelect, form::Kind::OptionButton,
      form::names::MeterSelectFrame, "Vevedo Meter", {240, 1080, 1815, 255});
  form.SetChecked(form::names::SeriesDuderaSelect, true);
  Add(form, form::names::OkCommand, form::Kind::Button, kStartupDialogName, "OK",
      {2040, 2160, 1215, 495});
}

StartupDialog::StartupDialog(form::Form& form, platform::SerialPort& StartUpPort,
                             PortSelection& selection)
    : form_(form), StartUpPort_(StartUpPort), selection_(selection) {}

void StartupDialog::Place(const form::Rect& workArea) {
  const form::Rect& now = form_.Get(kStartupDialogName).rect;
  // Only the size is kept; the position is dropped, so each placing centres afresh rather than
  // shifting from where the dialog stood.
  const form::Rect at0{0, 0, now.width, now.height};
  form_.SetRect(kStartupDialogName,
                layout::PlaceInWorkArea(at0, workArea, layout::Placement::CentreEachWay));
}

void StartupDialog::Form_Load(const form::Rect& workArea) {
  // The size is reset before Place because Place keeps whatever size the dialog has now.
  form_.SetRect(kStartupDialogName, {0, 0, kStartupDialogWidth, kStartupDialogHeight});
  Place(workArea);
  form_.SetEnabled(form::names::OkCommand, false);
}

void StartupDialog::CommPortCbox_Click(int listIndex) {
  const std::string* entry = form_.ListEntry(form::names::CommPortCbox, listIndex);
  const std::size_t start = platform::kPortListNumberStart;
  // An index outside the list or a caption no longer than its fixed prefix leaves the tail empty.
  const std::string tail = entry != nullptr && entry->size() > start ? entry->substr(start) : "";
  // Cleared before the try, so a port that opens leaves no earlier failure message behind.
  form_.SetText(form::names::MsgLbl, "");
  const double number = protocol::LeadingNumber(tail);
  bool tried = false;
  // Only whole numbers inside the port range are tried: a tail reading 3 is tried, 3.5 or 20 goes
  // straight to the failure message.
  if (number >= platform::kFirstPortNumber && number <= platform::kLastPortNumber &&
      number == std::floor(number)) {
    const int port = static_cast<int>(number);
    StartUpPort_.SetCommPort(port);
    // Opening is only a test; the port is closed at once. The selection changes only on success,
    // so a failed pick keeps the earlier remembered port even though OK is disabled.
    if (StartUpPort_.Open()) {
      StartUpPort_.Close();
      selection_.portSelection = port;
      tried = true;
    }
  }
  if (tried) {
    form_.SetEnabled(form::names::OkCommand, true);
  } else {
    // The message carries the tail as the caption had it after its prefix.
    form_.SetText(form::names::MsgLbl, "Port" + tail + " not active");
    form_.SetEnabled(form::names::OkCommand, false);
  }
}

void StartupDialog::SysInfo1_DisplayChanged(const form::Rect& workArea,
                                            layout::ActiveWindow* active) {
  if (active != nullptr) {
    // Unlike the main window's handler, the dialog's narrows the active window as well.
    form::Rect rect = active->Bounds();
    // Each axis is handled on its own: a window too wide is moved to the work area's left edge and
    // given its width, and the same for height; a window that fits but overhangs is left where it
    // is.
    if (workArea.width < rect.width) {
      rect.left = workArea.left;
      rect.width = workArea.width;
      active->SetBounds(rect);
    }
    if (workArea.height < rect.height) {
      rect.top = workArea.top;
      rect.height = workArea.height;
      active->SetBounds(rect);
    }
  }
  // The dialog is centred again whether or not a window was active.
  Place(workArea);
}

}  // namespace vevedo::ui
