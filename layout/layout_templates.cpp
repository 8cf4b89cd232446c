/*
 * Holds one table of control places shared by both templates. Each row gives a control's rectangle
 * for a meter (empty where a meter lacks the control), its rectangle for a controller, and an
 * optional font face and size. The two LayoutTemplate constants add only the window size and two
 * captions. TemplateFor picks one by kind, and LayoutTemplate::Find reads the table through the
 * picked template's isMeter flag, so both kinds see the same names and fonts but different
 * rectangles. LayoutTemplateRows exposes the whole table.
 */
#include "layout/layout_templates.h"

#include <array>

#include "form/control_names.h"
#include "form/form.h"

namespace vevedo::layout {
namespace {

// Faces and sizes only; Place copies these two onto the control's own font.
constexpr TemplateFont kDefault{"MS Sans Serif", 8.25};
constexpr TemplateFont kHeading{"MS Sans Serif", 13.5};
constexpr TemplateFont kEntry{"MS Sans Serif", 12};
constexpr TemplateFont kTrademark{"MS Serif", 6};
// An empty font: Find passes it through, and Place then leaves the control's font untouched, as
// for the readout boxes and IdFrame.
constexpr std::optional<TemplateFont> kOwnFont;
// An empty meter rectangle: Find reports such a row as absent for a meter, so Place leaves that
// control where it was.
constexpr std::optional<form::Rect> kNotInMeter;

using R = form::Rect;

// Left, Top, Width, Height in twips, relative to the container.
constexpr std::array kRows{
    // Readouts, in UserFrame (which sits in the window).
    TemplateRow{form::names::UserFrame, R{240, 120, 9735, 4335}, R{120, 120, 11055, 5415},
                kDefault},
    TemplateRow{form::names::MassFlowLbl, R{1080, 360, 1815, 375}, R{480, 360, 1815, 375},
                kHeading},
    TemplateRow{form::names::MassFlowScr, R{1080, 720, 1815, 735}, R{480, 720, 1815, 735},
                kOwnFont},
    TemplateRow{form::names::SetPointLbl, kNotInMeter, R{3240, 360, 1815, 375}, kHeading},
    TemplateRow{form::names::SetpointScr, kNotInMeter, R{3000, 720, 2295, 735}, kOwnFont},
    TemplateRow{form::names::ValveStateLbl, kNotInMeter, R{6000, 360, 1815, 375}, kHeading},
    TemplateRow{form::names::ValveScr, kNotInMeter, R{6000, 720, 1815, 735}, kOwnFont},
    TemplateRow{form::names::FullScaleLbl, R{3840, 360, 2055, 375}, R{8400, 360, 2055, 375},
                kHeading},
    TemplateRow{form::names::FullScaleScr, R{3840, 720, 2055, 735}, R{8400, 720, 2055, 735},
                kOwnFont},
    TemplateRow{form::names::IdFrame, R{6960, 480, 2175, 3495}, R{8520, 1680, 2175, 3495},
                kOwnFont},
    // Identity, in IdFrame.
    TemplateRow{form::names::PassWordLbl, R{480, 360, 1215, 255}, R{600, 360, 735, 255}, kDefault},
    TemplateRow{form::names::PasswordBox, R{720, 600, 735, 405}, R{600, 600, 735, 405}, kHeading},
    TemplateRow{form::names::MaxFSLbl, R{120, 1200, 1935, 255}, R{120, 1200, 1935, 255}, kDefault},
    TemplateRow{form::names::SerialNumberHeaderLbl, R{240, 1680, 1695, 255},
                R{360, 1680, 1455, 255}, kDefault},
    TemplateRow{form::names::SerialNumberLabel, R{120, 1920, 1815, 255}, R{240, 1920, 1695, 255},
                kDefault},
    TemplateRow{form::names::FirmwareHeaderLbl, R{360, 2280, 1455, 255}, R{240, 2280, 1695, 255},
                kDefault},
    TemplateRow{form::names::FirmwareLabel, R{120, 2520, 1815, 255}, R{120, 2520, 1815, 255},
                kDefault},
    TemplateRow{form::names::LastCaliHeaderLbl, R{240, 2880, 1695, 255}, R{240, 2880, 1695, 255},
                kDefault},
    TemplateRow{form::names::LastCaliLbl, R{360, 3120, 1455, 255}, R{360, 3120, 1455, 255},
                kDefault},
    // Parameter changes, in ChangeFrame (which sits in the window).
    TemplateRow{form::names::ChangeFrame, R{600, 1920, 6255, 2055}, R{600, 1920, 7695, 3135},
                kDefault},
    TemplateRow{form::names::GasChangeLbl, R{2400, 480, 2055, 300}, R{4800, 480, 2055, 300},
                kDefault},
    TemplateRow{"TMLbl", R{4320, 480, 255, 135}, R{6720, 480, 255, 135}, kTrademark},
    TemplateRow{form::names::TMParenthLbl, R{4530, 480, 135, 255}, R{6920, 480, 135, 255},
                kDefault},
    TemplateRow{form::names::CBoxGasNames, R{2640, 720, 1575, 315}, R{5040, 720, 1575, 315},
                kDefault},
    TemplateRow{form::names::UnitsChangeLbl, R{720, 480, 1455, 300}, R{600, 1320, 1455, 300},
                kDefault},
    TemplateRow{form::names::CBoxUnitNames, R{960, 720, 975, 315}, R{720, 1560, 975, 315},
                kDefault},
    TemplateRow{form::names::OutPutChangeLbl, R{240, 1200, 2295, 300}, R{480, 2160, 2295, 300},
                kDefault},
    TemplateRow{form::names::CBoxOutputNames, R{600, 1440, 1695, 315}, R{600, 2400, 1695, 315},
                kDefault},
    TemplateRow{form::names::FullScaleChangeLbl, R{2640, 1200, 1575, 300}, R{5280, 1320, 1575, 300},
                kDefault},
    TemplateRow{form::names::FullScaleBox, R{2880, 1440, 1095, 420}, R{5400, 1560, 1095, 420},
                kEntry},
    TemplateRow{form::names::PasswordChangeLbl, R{4440, 1200, 1575, 300}, R{2760, 2160, 1575, 300},
                kDefault},
    TemplateRow{form::names::ChangePasswordBox, R{4920, 1440, 735, 420}, R{3120, 2400, 735, 420},
                kEntry},
    TemplateRow{form::names::ValveOperationLbl, kNotInMeter, R{2520, 480, 1815, 300}, kDefault},
    TemplateRow{form::names::CBoxValveNames, kNotInMeter, R{2760, 720, 1215, 315}, kDefault},
    TemplateRow{form::names::SetPointChangeSourceLbl, kNotInMeter, R{2520, 1320, 2535, 300},
                kDefault},
    TemplateRow{form::names::CBoxSetpointNames, kNotInMeter, R{2760, 1560, 1935, 315}, kDefault},
    TemplateRow{form::names::SetPointValueChangeLbl, kNotInMeter, R{120, 480, 2415, 300}, kDefault},
    TemplateRow{form::names::SetPBox, kNotInMeter, R{720, 720, 1095, 420}, kEntry},
};

}  // namespace

// The window size is the far end of each template's marker line at its right edge.
const LayoutTemplate MeterMidResForm{
    "MeterMidResForm", true, 10200, 4560, "Firmware Version:", "Max Full Scale"};
// The controller window is 11760 by 6120 twips, against the meter's 10200 by 4560; its UserFrame
// and ChangeFrame rows are larger too.
const LayoutTemplate ControllerMidResForm{"ControllerMidResForm", false,           11760, 6120,
                                          "Firmware Version:",    "Max Full Scale"};

// Returns one of the two namespace-scope constants, so the reference stays valid for the life of
// the program.
const LayoutTemplate& TemplateFor(bool isMeter) {
  return isMeter ? MeterMidResForm : ControllerMidResForm;
}

// The span views the static table, so it never dangles and needs no copy.
std::span<const TemplateRow> LayoutTemplateRows() { return kRows; }

// Scans the rows in order and stops at the first one that form::SameName matches to the name. The
// scan does not go past that row, even when it has no rectangle for this kind. For example,
// SetPBox gives empty for a meter, and for a controller it gives 720, 720, 1095, 420 with the
// kEntry font.
std::optional<TemplateControl> LayoutTemplate::Find(std::string_view controlName) const {
  for (const TemplateRow& row : kRows) {
    if (!form::SameName(row.name, controlName)) continue;
    if (isMeter) {
      // A row whose meter rectangle is empty names a control a meter does not place.
      if (!row.meter) return std::nullopt;
      return TemplateControl{row.name, *row.meter, row.font};
    }
    // Every row has a controller rectangle, so a controller finds each control in the table.
    return TemplateControl{row.name, row.controller, row.font};
  }
  // A name not in the table gives empty for both kinds.
  return std::nullopt;
}

}  // namespace vevedo::layout
