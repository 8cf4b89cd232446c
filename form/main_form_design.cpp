/*
 * Fills a Form with the main window's controls in a fixed order: the window, its menu bar with one
 * submenu per serial port, then the readout, identity and parameter-change groups. Two local
 * helpers fill a Control record and pass it to Form::Add, so a repeated name, compared without
 * regard to case, throws std::invalid_argument and stops the build part way. Controls needing a
 * font, place or maximum length get it through Form setters right after being added, which also
 * reaches any observer already attached.
 */
#include "form/main_form_design.h"

#include <string>

#include "form/control_labels.h"
#include "form/control_names.h"
#include "platform/port_names.h"

namespace vevedo::form {
namespace {

// Copies name, kind, container and text into a fresh record and asks MainWindowLabelOf for
// namedBy; every other field keeps the value Control starts with.
void AddControl(Form& form, const char* name, Kind kind, const char* container, std::string text) {
  Control control;
  control.name = name;
  control.kind = kind;
  control.container = container;
  control.text = std::move(text);
  control.namedBy = MainWindowLabelOf(name);
  form.Add(std::move(control));
}

// One flag sets both visible and enabled, so a menu created switched off is hidden and inert at
// once; leaving it out gives a shown, usable entry.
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
  // The window gets an empty container; every other entry here names one.
  AddControl(form, kMainWindowName, Kind::Window, "", kMainWindowCaption);

  // The menu bar, left to right. The three entries created switched off stay so.
  AddMenu(form, names::CommPortSelect, kMainWindowName, std::string(platform::kCommPortCaption));
  // Port numbers run inclusively from first to last, each submenu under CommPortSelect; the c_str
  // of SerialPortMenu's temporary string is read only while AddMenu runs.
  for (int port = platform::kFirstPortNumber; port <= platform::kLastPortNumber; ++port) {
    AddMenu(form, names::SerialPortMenu(port).c_str(), names::CommPortSelect,
            platform::CommPortCaption(port));
  }
  AddMenu(form, names::ReadMeterParameters, kMainWindowName, " Read Parameters");
  AddMenu(form, names::ZeroMeter, kMainWindowName, " Zero Meter", false);
  AddMenu(form, names::Certs, kMainWindowName, "Certifications", false);
  AddMenu(form, names::WebLinks, kMainWindowName, "Web Links");
  AddMenu(form, names::ZiriravHomePage, names::WebLinks, "Zirirav Home Page");
  AddMenu(form, names::VevedoPage, names::WebLinks, "Vevedo Page");
  AddMenu(form, names::PDFInfo, kMainWindowName, "Library", false);
  AddMenu(form, names::VevedoInstructionManual, names::PDFInfo, "Vevedo Instruction Manual");
  AddMenu(form, names::VevedoDataSheet, names::PDFInfo, "Vevedo Data Sheet");
  AddMenu(form, names::VevedoBrochure, names::PDFInfo, "Vevedo Brochure");

  // Readouts.
  AddControl(form, names::UserFrame, Kind::Frame, kMainWindowName, "Mass Flow Controller");
  AddControl(form, names::MassFlowLbl, Kind::Label, names::UserFrame, "Mass Flow");
  AddControl(form, names::MassFlowScr, Kind::PictureBox, names::UserFrame, "");
  AddControl(form, names::SetPointLbl, Kind::Label, names::UserFrame, "Set Point");
  AddControl(form, names::SetpointScr, Kind::PictureBox, names::UserFrame, "");
  AddControl(form, names::ValveStateLbl, Kind::Label, names::UserFrame, "Valve State");
  AddControl(form, names::ValveScr, Kind::PictureBox, names::UserFrame, "");
  AddControl(form, names::FullScaleLbl, Kind::Label, names::UserFrame, "Full Scale");
  AddControl(form, names::FullScaleScr, Kind::PictureBox, names::UserFrame, "");
  // The activity indicator and the counter label keep their own places in both layouts: left of
  // the mass flow readout, clear of every templated control.
  AddControl(form, names::RunningLabel, Kind::Label, names::UserFrame, "");
  // These setters look the control up by name, so each must follow the AddControl that creates it;
  // called earlier they would throw std::out_of_range.
  form.SetRect(names::RunningLabel, {120, 900, 300, 330});
  form.SetFont(names::RunningLabel, {"MS Sans Serif", 13.5, true});
  AddControl(form, names::CommCountLabel, Kind::Label, names::UserFrame, "");
  form.SetRect(names::CommCountLabel, {120, 1560, 300, 255});

  // Identity.
  AddControl(form, names::IdFrame, Kind::Frame, names::UserFrame, "");
  AddControl(form, names::PassWordLbl, Kind::Label, names::IdFrame, "Password");
  AddControl(form, names::PasswordBox, Kind::TextBox, names::IdFrame, "0000");
  // Four characters, matching the four-digit initial text.
  form.SetMaxLength(names::PasswordBox, 4);
  form.SetFont(names::PasswordBox, {"MS Sans Serif", 13.5, false});
  AddControl(form, names::MaxFSLbl, Kind::Label, names::IdFrame, "Max Full Scale");
  AddControl(form, names::SerialNumberHeaderLbl, Kind::Label, names::IdFrame, "Serial Number:");
  AddControl(form, names::SerialNumberLabel, Kind::Label, names::IdFrame, "0000000000000000");
  AddControl(form, names::FirmwareHeaderLbl, Kind::Label, names::IdFrame, "Firmware Version:");
  AddControl(form, names::FirmwareLabel, Kind::Label, names::IdFrame, "00.00");
  AddControl(form, names::LastCaliHeaderLbl, Kind::Label, names::IdFrame, "Last Calibration Date");
  AddControl(form, names::LastCaliLbl, Kind::Label, names::IdFrame, "00/00/00");

  // Parameter changes.
  AddControl(form, names::ChangeFrame, Kind::Frame, kMainWindowName, "Change ControllerParameters");
  // The caption's open parenthesis is closed by the separate ")" label, with the small-font TM
  // label between them.
  AddControl(form, names::GasChangeLbl, Kind::Label, names::ChangeFrame, "Change Gas (Vodadir");
  AddControl(form, names::TMlbl, Kind::Label, names::ChangeFrame, "TM");
  form.SetFont(names::TMlbl, {"MS Serif", 6, false});
  AddControl(form, names::TMParenthLbl, Kind::Label, names::ChangeFrame, ")");
  // The combo boxes start with no entries and empty text, leaving their lists to SetList or
  // AddItem.
  AddControl(form, names::CBoxGasNames, Kind::ComboBox, names::ChangeFrame, "");
  AddControl(form, names::UnitsChangeLbl, Kind::Label, names::ChangeFrame, "Change Units");
  AddControl(form, names::CBoxUnitNames, Kind::ComboBox, names::ChangeFrame, "");
  AddControl(form, names::OutPutChangeLbl, Kind::Label, names::ChangeFrame, "Change Output Signal");
  AddControl(form, names::CBoxOutputNames, Kind::ComboBox, names::ChangeFrame, "");
  AddControl(form, names::FullScaleChangeLbl, Kind::Label, names::ChangeFrame, "Change Full Scale");
  AddControl(form, names::FullScaleBox, Kind::TextBox, names::ChangeFrame, "");
  // Limits typing only: "100.5" fits, "1000.5" does not.
  form.SetMaxLength(names::FullScaleBox, 5);
  AddControl(form, names::PasswordChangeLbl, Kind::Label, names::ChangeFrame, "Change Password ");
  // No maximum length is set here, unlike PasswordBox, so this box keeps the default Control
  // gives.
  AddControl(form, names::ChangePasswordBox, Kind::TextBox, names::ChangeFrame, "****");
  AddControl(form, names::ValveOperationLbl, Kind::Label, names::ChangeFrame,
             "Change Valve Operation");
  AddControl(form, names::CBoxValveNames, Kind::ComboBox, names::ChangeFrame, "");
  AddControl(form, names::SetPointChangeSourceLbl, Kind::Label, names::ChangeFrame,
             "Change Set Point Source");
  AddControl(form, names::CBoxSetpointNames, Kind::ComboBox, names::ChangeFrame, "");
  AddControl(form, names::SetPointValueChangeLbl, Kind::Label, names::ChangeFrame,
             "Change Set Point Value");
  AddControl(form, names::SetPBox, Kind::TextBox, names::ChangeFrame, "");
  form.SetMaxLength(names::SetPBox, 5);
}

}  // namespace vevedo::form
