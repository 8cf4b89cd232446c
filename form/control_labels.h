#pragma once

#include <array>
#include <string>
#include <string_view>

#include "form/control_names.h"

namespace vevedo::form {

// A control and the label whose caption names it for assistive technology.
struct ControlLabel {
  std::string_view control;
  std::string_view label;
};

// Every control of the main window that a label names: each change control by the caption above
// it, the password box by the caption over it, each readout by its heading. A screen reader would
// otherwise hear the frame's title for all of them.
inline constexpr std::array<ControlLabel, 13> kMainWindowControlLabels{{
    {names::CBoxGasNames, names::GasChangeLbl},
    {names::CBoxUnitNames, names::UnitsChangeLbl},
    {names::CBoxOutputNames, names::OutPutChangeLbl},
    {names::FullScaleBox, names::FullScaleChangeLbl},
    {names::ChangePasswordBox, names::PasswordChangeLbl},
    {names::CBoxValveNames, names::ValveOperationLbl},
    {names::CBoxSetpointNames, names::SetPointChangeSourceLbl},
    {names::SetPBox, names::SetPointValueChangeLbl},
    {names::PasswordBox, names::PassWordLbl},
    {names::MassFlowScr, names::MassFlowLbl},
    {names::SetpointScr, names::SetPointLbl},
    {names::ValveScr, names::ValveStateLbl},
    {names::FullScaleScr, names::FullScaleLbl},
}};

// The label that names a main window control, or an empty view when none does.
std::string_view MainWindowLabelOf(std::string_view control);

// The name a caption gives the control it labels. The gas caption runs on into a trademark note
// in brackets spread over three labels, and one caption ends in a blank: neither belongs in a
// name that is read out.
std::string AccessibleName(std::string_view caption);

}  // namespace vevedo::form
