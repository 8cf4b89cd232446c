#include "ui/core/main_window.h"

#include <charconv>
#include <exception>

#include "form/main_form_design.h"

namespace vevedo::ui {
namespace {

// Runs one step of the start; a step that fails is skipped and the start goes on, silently.
template <typename Step>
void Try(Step&& step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

}  // namespace

MeterDuderaMain::MeterDuderaMain(Platform platform, PortSelection& selection)
    : link(form, platform.MSComm1, *this),
      params(form, link, platform.messageBoxes),
      documents(platform.launcher, platform.messageBoxes),
      platform_(platform),
      selection_(selection) {
  form::BuildMeterDuderaMain(form);
  platform_.MSComm1.SetOnComm([this](int eventCode) { link.MSComm1_OnComm(eventCode); });
}

void MeterDuderaMain::Form_Load(char localeDecimalMark) {
  link.ClearReceiveBuffer();
  params.SetDecimalSeparator(localeDecimalMark);
  documents.PdfReaderFound = false;
  link.record.IsMeter = false;
  Try([this] { LayoutMainWindow(); });
  Try([this] {
    params.FillGasList();
    params.FillUnitList();
    params.FillOutputList();
    params.FillSetpointSourceList();
    params.FillValveList();
  });
  platform::SerialPort& port = platform_.MSComm1;
  port.SetSettings("9600,N,8,1");
  port.SetInputLen(24);
  // Without a remembered port there is nothing to open; the window still comes up.
  if (selection_.portSelection) {
    portInUse_ = *selection_.portSelection;
    port.SetCommPort(*portInUse_);
    if (!port.IsOpen()) port.Open();
    port.Input();  // whatever arrived before the window was ready is stale
  }
  timerInterval_ = 100;
  params.SetStartPasswords();
  params.ApplyPasswordLock();
  shown_ = true;
  link.ReadMeterParameters();
}

void MeterDuderaMain::SwitchCommPort(int port) {
  platform::SerialPort& comm = platform_.MSComm1;
  comm.Close();
  if (port >= 1 && port <= 16) {
    comm.SetCommPort(port);
    if (comm.Open()) {
      portInUse_ = port;
      selection_.portSelection = port;
      return;
    }
  }
  // Back to the port that was open before; if that fails too the port stays closed, and the
  // operator can still pick another one. That is the window's own port, not portSelection: a
  // start-up dialog opened again since may have tried another port without moving the link.
  if (portInUse_) {
    comm.SetCommPort(*portInUse_);
    comm.Open();
  }
  platform_.messageBoxes.Show("Port" + std::to_string(port) + " not active",
                              platform::kProgramTitle, platform::MsgButtons::Ok);
}

void MeterDuderaMain::MenuClick(std::string_view menu) {
  constexpr std::string_view kSerialPort = "SerialPort";
  if (menu.starts_with(kSerialPort)) {
    int port = 0;
    const std::string_view digits = menu.substr(kSerialPort.size());
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (error == std::errc() && end == digits.data() + digits.size()) SwitchCommPort(port);
  } else if (menu == "ReadMeterParameters") {
    link.ReadMeterParameters();
  } else if (menu == "ZeroMeter") {
    params.ZeroMeter_Click();
  } else if (menu == "ZiriravHomePage") {
    documents.ZiriravHomePage_Click();
  } else if (menu == "VevedoPage") {
    documents.VevedoPage_Click();
  } else if (menu == "VevedoInstructionManual") {
    documents.VevedoInstructionManual_Click();
  } else if (menu == "VevedoDataSheet") {
    documents.VevedoDataSheet_Click();
  } else if (menu == "VevedoBrochure") {
    documents.VevedoBrochure_Click();
  }
}

void MeterDuderaMain::HandleDisplayChange(layout::ActiveWindow* active) {
  layout::HandleDisplayChange(form, link.record.IsMeter, platform_.screen.WorkArea(), active);
}

void MeterDuderaMain::LayoutMainWindow() {
  layout::LayoutMainWindow(form, link.record.IsMeter, platform_.screen.WorkArea());
}

void MeterDuderaMain::ComboPicked(std::string_view box, int listIndex) {
  if (box == "CBoxGasNames") params.CBoxGasNames_Click(listIndex);
  if (box == "CBoxUnitNames") params.CBoxUnitNames_Click(listIndex);
  if (box == "CBoxOutputNames") params.CBoxOutputNames_Click(listIndex);
  if (box == "CBoxSetpointNames") params.CBoxSetpointNames_Click(listIndex);
  if (box == "CBoxValveNames") params.CBoxValveNames_Click(listIndex);
}

void MeterDuderaMain::TextEdited(std::string_view box) {
  if (box == "CBoxGasNames") params.CBoxGasNames_Change();
  if (box == "CBoxUnitNames") params.CBoxUnitNames_Change();
  if (box == "CBoxOutputNames") params.CBoxOutputNames_Change();
  if (box == "CBoxSetpointNames") params.CBoxSetpointNames_Change();
  if (box == "CBoxValveNames") params.CBoxValveNames_Change();
}

bool MeterDuderaMain::KeyDown(std::string_view box, int& keyCode, int shift) {
  if (box == "PasswordBox") params.PasswordBox_KeyDown(keyCode, shift);
  if (box == "ChangePasswordBox") params.ChangePasswordBox_KeyDown(keyCode, shift);
  if (box == "FullScaleBox") return params.FullScaleBox_KeyDown(keyCode, shift);
  if (box == "SetPBox") return params.SetPBox_KeyDown(keyCode, shift);
  return false;
}

bool MeterDuderaMain::Validate(std::string_view box) {
  bool cancel = false;
  if (box == "FullScaleBox") params.FullScaleBox_Validate(cancel);
  if (box == "SetPBox") params.SetPBox_Validate(cancel);
  return cancel;
}

void MeterDuderaMain::Redraw(std::string_view box, ReadoutPicture& picture, RedrawFn draw) {
  if (readoutView_ == nullptr) return;
  const form::Rect& rect = form.Get(box).rect;
  picture = draw(form, link.record, readoutView_->Measurer(),
                 {static_cast<double>(rect.width), static_cast<double>(rect.height)});
  readoutView_->Draw(box, picture);
}

void MeterDuderaMain::ShowMassFlowScr() { Redraw("MassFlowScr", massFlow_, &ui::ShowMassFlowScr); }
void MeterDuderaMain::ShowSetpointScr() { Redraw("SetpointScr", setpoint_, &ui::ShowSetpointScr); }
void MeterDuderaMain::ShowFullScaleScr() {
  Redraw("FullScaleScr", fullScale_, &ui::ShowFullScaleScr);
}
void MeterDuderaMain::ShowValveScr() { Redraw("ValveScr", valve_, &ui::ShowValveScr); }

const ReadoutPicture& MeterDuderaMain::Picture(std::string_view box) const {
  if (form::SameName(box, "SetpointScr")) return setpoint_;
  if (form::SameName(box, "FullScaleScr")) return fullScale_;
  if (form::SameName(box, "ValveScr")) return valve_;
  return massFlow_;
}

}  // namespace vevedo::ui
