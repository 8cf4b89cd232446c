#pragma once

// The names of the windows' controls, each declared once: code that names a control uses these,
// so a mistyped name fails to compile instead of failing a lookup at run time. The text of each
// constant is its identifier, which is also the control's name in the window design.
#include <string>
#include <string_view>

#define VEVEDO_CONTROL(name) inline constexpr char name[] = #name;

namespace vevedo::form::names {

// The main window: menu bar.
VEVEDO_CONTROL(CommPortSelect)
VEVEDO_CONTROL(ReadMeterParameters)
VEVEDO_CONTROL(ZeroMeter)
VEVEDO_CONTROL(Certs)
VEVEDO_CONTROL(WebLinks)
VEVEDO_CONTROL(ZiriravHomePage)
VEVEDO_CONTROL(VevedoPage)
VEVEDO_CONTROL(PDFInfo)
VEVEDO_CONTROL(VevedoInstructionManual)
VEVEDO_CONTROL(VevedoDataSheet)
VEVEDO_CONTROL(VevedoBrochure)

// The main window: readouts and identity.
VEVEDO_CONTROL(UserFrame)
VEVEDO_CONTROL(MassFlowLbl)
VEVEDO_CONTROL(MassFlowScr)
VEVEDO_CONTROL(SetPointLbl)
VEVEDO_CONTROL(SetpointScr)
VEVEDO_CONTROL(ValveStateLbl)
VEVEDO_CONTROL(ValveScr)
VEVEDO_CONTROL(FullScaleLbl)
VEVEDO_CONTROL(FullScaleScr)
VEVEDO_CONTROL(RunningLabel)
VEVEDO_CONTROL(CommCountLabel)
VEVEDO_CONTROL(IdFrame)
VEVEDO_CONTROL(PassWordLbl)
VEVEDO_CONTROL(PasswordBox)
VEVEDO_CONTROL(MaxFSLbl)
VEVEDO_CONTROL(SerialNumberHeaderLbl)
VEVEDO_CONTROL(SerialNumberLabel)
VEVEDO_CONTROL(FirmwareHeaderLbl)
VEVEDO_CONTROL(FirmwareLabel)
VEVEDO_CONTROL(LastCaliHeaderLbl)
VEVEDO_CONTROL(LastCaliLbl)

// The main window: the change frame.
VEVEDO_CONTROL(ChangeFrame)
VEVEDO_CONTROL(GasChangeLbl)
VEVEDO_CONTROL(TMlbl)
VEVEDO_CONTROL(TMParenthLbl)
VEVEDO_CONTROL(CBoxGasNames)
VEVEDO_CONTROL(UnitsChangeLbl)
VEVEDO_CONTROL(CBoxUnitNames)
VEVEDO_CONTROL(OutPutChangeLbl)
VEVEDO_CONTROL(CBoxOutputNames)
VEVEDO_CONTROL(FullScaleChangeLbl)
VEVEDO_CONTROL(FullScaleBox)
VEVEDO_CONTROL(PasswordChangeLbl)
VEVEDO_CONTROL(ChangePasswordBox)
VEVEDO_CONTROL(ValveOperationLbl)
VEVEDO_CONTROL(CBoxValveNames)
VEVEDO_CONTROL(SetPointChangeSourceLbl)
VEVEDO_CONTROL(CBoxSetpointNames)
VEVEDO_CONTROL(SetPointValueChangeLbl)
VEVEDO_CONTROL(SetPBox)

// The start-up dialog.
VEVEDO_CONTROL(SelectPortLbl)
VEVEDO_CONTROL(CommPortCbox)
VEVEDO_CONTROL(MsgLbl)
VEVEDO_CONTROL(MeterSelectFrame)
VEVEDO_CONTROL(MeterVedaruSelect)
VEVEDO_CONTROL(MeterZuvizedSelect)
VEVEDO_CONTROL(SeriesDuderaSelect)
VEVEDO_CONTROL(OkCommand)

// The port menu's entries SerialPort1 to SerialPort16, one per port number.
inline constexpr std::string_view kSerialPortMenuPrefix = "SerialPort";
inline std::string SerialPortMenu(int portNumber) {
  return std::string(kSerialPortMenuPrefix) + std::to_string(portNumber);
}

}  // namespace vevedo::form::names

#undef VEVEDO_CONTROL
