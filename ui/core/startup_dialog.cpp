#include "ui/core/startup_dialog.h"

#include <cmath>
#include <string>

#include "layout/window_placement.h"
#include "protocol/leading_number.h"

namespace vevedo::ui {
namespace {

void Add(form::Form& form, const char* name, form::Kind kind, const char* container,
         std::string text, form::Rect rect) {
  form::Control control;
  control.name = name;
  control.kind = kind;
  control.container = container;
  control.text = std::move(text);
  control.rect = rect;
  form.Add(std::move(control));
}

}  // namespace

void BuildZiriravStartup(form::Form& form) {
  Add(form, kStartupDialogName, form::Kind::Window, "", "Startup",
      {0, 0, kStartupDialogWidth, kStartupDialogHeight});
  Add(form, "SelectPortLbl", form::Kind::Label, kStartupDialogName, "Select Serial Port Channel",
      {360, 360, 2295, 255});
  Add(form, "CommPortCbox", form::Kind::ComboBox, kStartupDialogName, "None",
      {360, 720, 1935, 315});
  std::vector<std::string> ports;
  for (int port = 1; port <= 16; ++port) ports.push_back("Comm Port " + std::to_string(port));
  form.SetList("CommPortCbox", std::move(ports));
  Add(form, "MsgLbl", form::Kind::Label, kStartupDialogName, "", {240, 1320, 2535, 255});
  form.SetForeColour("MsgLbl", form::kDarkRed);
  Add(form, "MeterSelectFrame", form::Kind::Frame, kStartupDialogName, "Meter Selection",
      {2880, 240, 2175, 1575});
  Add(form, "MeterVedaruSelect", form::Kind::OptionButton, "MeterSelectFrame", "Vedaru Meter",
      {240, 360, 1815, 255});
  form.SetEnabled("MeterVedaruSelect", false);
  Add(form, "MeterZuvizedSelect", form::Kind::OptionButton, "MeterSelectFrame", "Zuvized Series",
      {240, 720, 1815, 255});
  form.SetEnabled("MeterZuvizedSelect", false);
  Add(form, "SeriesDuderaSelect", form::Kind::OptionButton, "MeterSelectFrame", "Vevedo Meter",
      {240, 1080, 1815, 255});
  form.SetChecked("SeriesDuderaSelect", true);
  Add(form, "OkCommand", form::Kind::Button, kStartupDialogName, "OK", {2040, 2160, 1215, 495});
}

StartupDialog::StartupDialog(form::Form& form, platform::SerialPort& StartUpPort,
                             PortSelection& selection)
    : form_(form), StartUpPort_(StartUpPort), selection_(selection) {}

void StartupDialog::Place(const form::Rect& workArea) {
  const form::Rect& now = form_.Get(kStartupDialogName).rect;
  const form::Rect at0{0, 0, now.width, now.height};
  form_.SetRect(kStartupDialogName,
                layout::PlaceInWorkArea(at0, workArea, layout::Placement::CentreEachWay));
}

void StartupDialog::Form_Load(const form::Rect& workArea) {
  form_.SetRect(kStartupDialogName, {0, 0, kStartupDialogWidth, kStartupDialogHeight});
  Place(workArea);
  form_.SetEnabled("OkCommand", false);
}

void StartupDialog::CommPortCbox_Click(int listIndex) {
  const std::string* entry = form_.ListEntry("CommPortCbox", listIndex);
  const std::string tail = entry != nullptr && entry->size() > 9 ? entry->substr(9) : "";
  form_.SetText("MsgLbl", "");
  const double number = protocol::LeadingNumber(tail);
  bool tried = false;
  if (number >= 1 && number <= 16 && number == std::floor(number)) {
    const int port = static_cast<int>(number);
    StartUpPort_.SetCommPort(port);
    if (StartUpPort_.Open()) {
      StartUpPort_.Close();
      selection_.portSelection = port;
      tried = true;
    }
  }
  if (tried) {
    form_.SetEnabled("OkCommand", true);
  } else {
    form_.SetText("MsgLbl", "Port" + tail + " not active");
    form_.SetEnabled("OkCommand", false);
  }
}

void StartupDialog::SysInfo1_DisplayChanged(const form::Rect& workArea,
                                            layout::ActiveWindow* active) {
  if (active != nullptr) {
    // Unlike the main window's handler, the dialog's narrows the active window as well.
    form::Rect rect = active->Bounds();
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
  Place(workArea);
}

}  // namespace vevedo::ui
