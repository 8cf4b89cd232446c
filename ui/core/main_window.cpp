/*
 * Routes the main window's events, by control name, to the serial link, the parameter handlers and
 * the document commands, which all share one form model. Construction builds the form and sends
 * the port's events to the link. Form_Load must then run to fill the lists, open the remembered
 * port and ask the instrument for its parameters. Menu, drop-down, key and validation events look
 * their control up in small static tables, and a name with no entry is ignored. The four readouts
 * are redrawn into kept pictures, which Picture returns.
 */
#include "ui/core/main_window.h"

#include <charconv>
#include <exception>
#include <utility>

#include "form/control_names.h"
#include "form/main_form_design.h"
#include "platform/port_names.h"

namespace vevedo::ui {
namespace {

// Runs one step of the start; a step that fails is skipped and the start goes on, silently.
template <typename Step>
void Try(Step&& step) {
  // Only std::exception is caught; any other exception still propagates out of Form_Load.
  try {
    step();
  } catch (const std::exception&) {
  }
}

// The handler a table holds for a control's exact name, if any.
template <typename Handler, std::size_t N>
const Handler* Lookup(const std::pair<std::string_view, Handler> (&table)[N],
                      std::string_view name) {
  // A linear scan for an exact, case-sensitive match of the name; the returned pointer refers into
  // the static table and so stays valid.
  for (const auto& [key, handler] : table) {
    if (key == name) return &handler;
  }
  return nullptr;
}

}  // namespace

MeterDuderaMain::MeterDuderaMain(Platform platform, PortSelection& selection)
    : link(form, platform.MSComm1, *this),
      params(form, link, platform.messageBoxes),
      documents(platform.launcher, platform.messageBoxes),
      platform_(platform),
      selection_(selection) {
  form::BuildMeterDuderaMain(form);
  // From here on, every event of the port goes to the link's receive handler.
  platform_.MSComm1.SetOnComm([this](int eventCode) { link.MSComm1_OnComm(eventCode); });
}

void MeterDuderaMain::Form_Load(char localeDecimalMark) {
  link.ClearReceiveBuffer();
  params.SetDecimalSeparator(localeDecimalMark);
  documents.PdfReaderFound = false;
  link.record.IsMeter = false;
  // Each Try group stops at its first failing call: if FillUnitList throws, the output, set point
  // and valve lists stay empty, yet the port below is still opened.
  Try([this] { LayoutMainWindow(); });
  Try([this] {
    params.FillGasList();
    params.FillUnitList();
    params.FillOutputList();
    params.FillSetpointSourceList();
    params.FillValveList();
  });
  platform::SerialPort& port = platform_.MSComm1;
  port.SetSettings(platform::kLineSettings);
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
  // Runs even when no port was opened, after the lists, passwords and port are ready.
  link.ReadMeterParameters();
}

// The old port is closed before the new one is tried. Only a number in the platform's range that
// also opens becomes both the window's port and the remembered selection. Otherwise the previous
// port is reopened, and whether that works or not the box reads, for port 7, "Port7 not active".
void MeterDuderaMain::SwitchCommPort(int port) {
  platform::SerialPort& comm = platform_.MSComm1;
  comm.Close();
  if (port >= platform::kFirstPortNumber && port <= platform::kLastPortNumber) {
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
  using form::names::kSerialPortMenuPrefix;
  // A serial-port item's name is the prefix followed by a port number, so prefix plus "3" switches
  // to port 3. An empty, partly numeric or overflowing suffix is ignored, and no other command is
  // tried.
  if (menu.starts_with(kSerialPortMenuPrefix)) {
    int port = 0;
    const std::string_view digits = menu.substr(kSerialPortMenuPrefix.size());
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (error == std::errc() && end == digits.data() + digits.size()) SwitchCommPort(port);
    return;
  }
  using Command = void (*)(MeterDuderaMain&);
  static constexpr std::pair<std::string_view, Command> kMenuCommands[] = {
      {form::names::ReadMeterParameters, [](MeterDuderaMain& w) { w.link.ReadMeterParameters(); }},
      {form::names::ZeroMeter, [](MeterDuderaMain& w) { w.params.ZeroMeter_Click(); }},
      {form::names::ZiriravHomePage,
       [](MeterDuderaMain& w) { w.documents.ZiriravHomePage_Click(); }},
      {form::names::VevedoPage, [](MeterDuderaMain& w) { w.documents.VevedoPage_Click(); }},
      {form::names::VevedoInstructionManual,
       [](MeterDuderaMain& w) { w.documents.VevedoInstructionManual_Click(); }},
      {form::names::VevedoDataSheet,
       [](MeterDuderaMain& w) { w.documents.VevedoDataSheet_Click(); }},
      {form::names::VevedoBrochure, [](MeterDuderaMain& w) { w.documents.VevedoBrochure_Click(); }},
  };
  // Menu names without an entry in the table do nothing.
  if (const Command* command = Lookup(kMenuCommands, menu)) (*command)(*this);
}

void MeterDuderaMain::HandleDisplayChange(layout::ActiveWindow* active) {
  layout::HandleDisplayChange(form, link.record.IsMeter, platform_.screen.WorkArea(), active);
}

void MeterDuderaMain::LayoutMainWindow() {
  layout::LayoutMainWindow(form, link.record.IsMeter, platform_.screen.WorkArea());
}

void MeterDuderaMain::ComboPicked(std::string_view box, int listIndex) {
  using Pick = void (params::ParameterChanges::*)(int);
  static constexpr std::pair<std::string_view, Pick> kPicks[] = {
      {form::names::CBoxGasNames, &params::ParameterChanges::CBoxGasNames_Click},
      {form::names::CBoxUnitNames, &params::ParameterChanges::CBoxUnitNames_Click},
      {form::names::CBoxOutputNames, &params::ParameterChanges::CBoxOutputNames_Click},
      {form::names::CBoxSetpointNames, &params::ParameterChanges::CBoxSetpointNames_Click},
      {form::names::CBoxValveNames, &params::ParameterChanges::CBoxValveNames_Click},
  };
  // The table holds member-function pointers, which are called on params with the picked list
  // index; other boxes are ignored.
  if (const Pick* pick = Lookup(kPicks, box)) (params.**pick)(listIndex);
}

void MeterDuderaMain::TextEdited(std::string_view box) {
  // Typing into a drop-down box never changes the choice: the box shows the current one again.
  using Show = void (params::ParameterChanges::*)();
  static constexpr std::pair<std::string_view, Show> kShows[] = {
      {form::names::CBoxGasNames, &params::ParameterChanges::CBoxGasNames_Change},
      {form::names::CBoxUnitNames, &params::ParameterChanges::CBoxUnitNames_Change},
      {form::names::CBoxOutputNames, &params::ParameterChanges::CBoxOutputNames_Change},
      {form::names::CBoxSetpointNames, &params::ParameterChanges::CBoxSetpointNames_Change},
      {form::names::CBoxValveNames, &params::ParameterChanges::CBoxValveNames_Change},
  };
  if (const Show* show = Lookup(kShows, box)) (params.**show)();
}

bool MeterDuderaMain::KeyDown(std::string_view box, int& keyCode, int shift) {
  // The password boxes take every key (their handlers act on Enter); the two number boxes say
  // whether the key is kept out.
  using PasswordKey = void (params::ParameterChanges::*)(int&, int);
  static constexpr std::pair<std::string_view, PasswordKey> kPasswordKeys[] = {
      {form::names::PasswordBox, &params::ParameterChanges::PasswordBox_KeyDown},
      {form::names::ChangePasswordBox, &params::ParameterChanges::ChangePasswordBox_KeyDown},
  };
  using NumberKey = bool (params::ParameterChanges::*)(int&, int);
  static constexpr std::pair<std::string_view, NumberKey> kNumberKeys[] = {
      {form::names::FullScaleBox, &params::ParameterChanges::FullScaleBox_KeyDown},
      {form::names::SetPBox, &params::ParameterChanges::SetPBox_KeyDown},
  };
  // keyCode is passed by reference so that a handler can change or clear the key. A password box
  // always returns false, and so does a box in neither table.
  if (const PasswordKey* key = Lookup(kPasswordKeys, box)) (params.**key)(keyCode, shift);
  if (const NumberKey* key = Lookup(kNumberKeys, box)) return (params.**key)(keyCode, shift);
  return false;
}

bool MeterDuderaMain::Validate(std::string_view box) {
  using Check = void (params::ParameterChanges::*)(bool&);
  static constexpr std::pair<std::string_view, Check> kChecks[] = {
      {form::names::FullScaleBox, &params::ParameterChanges::FullScaleBox_Validate},
      {form::names::SetPBox, &params::ParameterChanges::SetPBox_Validate},
  };
  bool cancel = false;
  // cancel starts false, so a box without a check never reports cancel.
  if (const Check* check = Lookup(kChecks, box)) (params.**check)(cancel);
  return cancel;
}

void MeterDuderaMain::Redraw(std::string_view box, ReadoutPicture& picture, RedrawFn draw) {
  // Without a readout view nothing is drawn, and the kept picture stays as it was.
  if (readoutView_ == nullptr) return;
  const form::Rect& rect = form.Get(box).rect;
  // The picture is made for the control's width and height from the form, and it is stored before
  // it is drawn, so Picture returns what was last shown.
  picture = draw(form, link.record, readoutView_->Measurer(),
                 {static_cast<double>(rect.width), static_cast<double>(rect.height)});
  readoutView_->Draw(box, picture);
}

void MeterDuderaMain::ShowMassFlowScr() {
  Redraw(form::names::MassFlowScr, massFlow_, &ui::ShowMassFlowScr);
}
void MeterDuderaMain::ShowSetpointScr() {
  Redraw(form::names::SetpointScr, setpoint_, &ui::ShowSetpointScr);
}
void MeterDuderaMain::ShowFullScaleScr() {
  Redraw(form::names::FullScaleScr, fullScale_, &ui::ShowFullScaleScr);
}
void MeterDuderaMain::ShowValveScr() { Redraw(form::names::ValveScr, valve_, &ui::ShowValveScr); }

const ReadoutPicture& MeterDuderaMain::Picture(std::string_view box) const {
  if (form::SameName(box, form::names::SetpointScr)) return setpoint_;
  if (form::SameName(box, form::names::FullScaleScr)) return fullScale_;
  if (form::SameName(box, form::names::ValveScr)) return valve_;
  // Any other name, mass flow's own included, gets the mass-flow picture.
  return massFlow_;
}

}  // namespace vevedo::ui
