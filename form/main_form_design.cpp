#include "form/main_form_design.h"

#include <string>

namespace vevedo::form {
namespace {

void AddControl(Form& form, const char* name, Kind kind, const char* container, std::string text) {
  Control control;
  control.name = name;
  control.kind = kind;
  control.container = container;
  control.text = std::move(text);
  form.Add(std::move(control));
}

void AddMenu(Form& form, const char* name, const char* parent, std::string caption,
             bool switchedOn = true) {
  Control control;
  control.name = name;
  control.kind = Kind::Menu;
  control.container = parent;
  control.text = std::move(caption);
  control.visible = switchedOn;
  control.enabled = switchedOn;
  form.Add(std::move(control));
}

}  // namespace

void BuildMeterDuderaMain(Form& form) {
  AddControl(form, kMainWindowName, Kind::Window, "", kMainWindowCaption);

  // The menu bar, left to right. The three entries created switched off stay so.
  AddMenu(form, "CommPortSelect", kMainWindowName, "Comm Port ");
  for (int port = 1; port <= 16; ++port) {
    const std::string name = "SerialPort" + std::to_string(port);
    AddMenu(form, name.c_str(), "CommPortSelect", "Comm Port " + std::to_string(port));
  }
  AddMenu(form, "ReadMeterParameters", kMainWindowName, " Read Parameters");
  AddMenu(form, "ZeroMeter", kMainWindowName, " Zero Meter", false);
  AddMenu(form, "Certs", kMainWindowName, "Certifications", false);
  AddMenu(form, "WebLinks", kMainWindowName, "Web Links");
  AddMenu(form, "ZiriravHomePage", "WebLinks", "Zirirav Home Page");
  AddMenu(form, "VevedoPage", "WebLinks", "Vevedo Page");
  AddMenu(form, "PDFInfo", kMainWindowName, "Library", false);
  AddMenu(form, "VevedoInstructionManual", "PDFInfo", "Vevedo Instruction Manual");
  AddMenu(form, "VevedoDataSheet", "PDFInfo", "Vevedo Data Sheet");
  AddMenu(form, "VevedoBrochure", "PDFInfo", "Vevedo Brochure");

  // Readouts.
  AddControl(form, "UserFrame", Kind::Frame, kMainWindowName, "Mass Flow Controller");
  AddControl(form, "MassFlowLbl", Kind::Label, "UserFrame", "Mass Flow");
  AddControl(form, "MassFlowScr", Kind::PictureBox, "UserFrame", "");
  AddControl(form, "SetPointLbl", Kind::Label, "UserFrame", "Set Point");
  AddControl(form, "SetpointScr", Kind::PictureBox, "UserFrame", "");
  AddControl(form, "ValveStateLbl", Kind::Label, "UserFrame", "Valve State");
  AddControl(form, "ValveScr", Kind::PictureBox, "UserFrame", "");
  AddControl(form, "FullScaleLbl", Kind::Label, "UserFrame", "Full Scale");
  AddControl(form, "FullScaleScr", Kind::PictureBox, "UserFrame", "");
  // The activity indicator and the counter label keep their own places in both layouts: left of
  // the mass flow readout, clear of every templated control.
  AddControl(form, "RunningLabel", Kind::Label, "UserFrame", "");
  form.SetRect("RunningLabel", {120, 900, 300, 330});
  form.SetFont("RunningLabel", {"MS Sans Serif", 13.5, true});
  AddControl(form, "CommCountLabel", Kind::Label, "UserFrame", "");
  form.SetRect("CommCountLabel", {120, 1560, 300, 255});

  // Identity.
  AddControl(form, "IdFrame", Kind::Frame, "UserFrame", "");
  AddControl(form, "PassWordLbl", Kind::Label, "IdFrame", "Password");
  AddControl(form, "PasswordBox", Kind::TextBox, "IdFrame", "0000");
  form.SetMaxLength("PasswordBox", 4);
  form.SetFont("PasswordBox", {"MS Sans Serif", 13.5, false});
  AddControl(form, "MaxFSLbl", Kind::Label, "IdFrame", "Max Full Scale");
  AddControl(form, "SerialNumberHeaderLbl", Kind::Label, "IdFrame", "Serial Number:");
  AddControl(form, "SerialNumberLabel", Kind::Label, "IdFrame", "0000000000000000");
  AddControl(form, "FirmwareHeaderLbl", Kind::Label, "IdFrame", "Firmware Version:");
  AddControl(form, "FirmwareLabel", Kind::Label, "IdFrame", "00.00");
  AddControl(form, "LastCaliHeaderLbl", Kind::Label, "IdFrame", "Last Calibration Date");
  AddControl(form, "LastCaliLbl", Kind::Label, "IdFrame", "00/00/00");

  // Parameter changes.
  AddControl(form, "ChangeFrame", Kind::Frame, kMainWindowName, "Change ControllerParameters");
  AddControl(form, "GasChangeLbl", Kind::Label, "ChangeFrame", "Change Gas (Vodadir");
  AddControl(form, "TMlbl", Kind::Label, "ChangeFrame", "TM");
  form.SetFont("TMlbl", {"MS Serif", 6, false});
  AddControl(form, "TMParenthLbl", Kind::Label, "ChangeFrame", ")");
  AddControl(form, "CBoxGasNames", Kind::ComboBox, "ChangeFrame", "");
  AddControl(form, "UnitsChangeLbl", Kind::Label, "ChangeFrame", "Change Units");
  AddControl(form, "CBoxUnitNames", Kind::ComboBox, "ChangeFrame", "");
  AddControl(form, "OutPutChangeLbl", Kind::Label, "ChangeFrame", "Change Output Signal");
  AddControl(form, "CBoxOutputNames", Kind::ComboBox, "ChangeFrame", "");
  AddControl(form, "FullScaleChangeLbl", Kind::Label, "ChangeFrame", "Change Full Scale");
  AddControl(form, "FullScaleBox", Kind::TextBox, "ChangeFrame", "");
  form.SetMaxLength("FullScaleBox", 5);
  AddControl(form, "PasswordChangeLbl", Kind::Label, "ChangeFrame", "Change Password ");
  AddControl(form, "ChangePasswordBox", Kind::TextBox, "ChangeFrame", "****");
  AddControl(form, "ValveOperationLbl", Kind::Label, "ChangeFrame", "Change Valve Operation");
  AddControl(form, "CBoxValveNames", Kind::ComboBox, "ChangeFrame", "");
  AddControl(form, "SetPointChangeSourceLbl", Kind::Label, "ChangeFrame",
             "Change Set Point Source");
  AddControl(form, "CBoxSetpointNames", Kind::ComboBox, "ChangeFrame", "");
  AddControl(form, "SetPointValueChangeLbl", Kind::Label, "ChangeFrame", "Change Set Point Value");
  AddControl(form, "SetPBox", Kind::TextBox, "ChangeFrame", "");
  form.SetMaxLength("SetPBox", 5);
}

}  // namespace vevedo::form
