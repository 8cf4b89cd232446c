/*
 * Lays out the main window from the meter or controller template. It sizes the window, shows or
 * hides the set point and valve controls, copies each listed control's rectangle and font from the
 * template through Place, sets fixed captions, and ends by centring the window in the work area.
 * Every step skips a control the form lacks, and Place also skips one the template gives no
 * rectangle for this kind. HandleDisplayChange first pulls the active window back inside the work
 * area, then runs the same centring and layout.
 */
#include "layout/layout_main_window.h"

#include <array>
#include <string_view>

#include "form/control_names.h"
#include "form/main_form_design.h"
#include "layout/layout_templates.h"
#include "layout/window_placement.h"

namespace vevedo::layout {
namespace {

using form::kMainWindowName;

// Writes only to controls the form has, so a form without one of these names is still laid out.
void SetVisibleIfPresent(form::Form& form, std::string_view name, bool visible) {
  if (form.Find(name) != nullptr) form.SetVisible(name, visible);
}

void SetTextIfPresent(form::Form& form, std::string_view name, std::string_view text) {
  if (form.Find(name) != nullptr) form.SetText(name, std::string(text));
}

// Copies the rectangle and, where the template has one, the font face and size. A combo box keeps
// its height: the toolkit derives it from the font.
void Place(form::Form& form, const LayoutTemplate& layout, std::string_view name) {
  const form::Control* control = form.Find(name);
  const std::optional<TemplateControl> source = layout.Find(name);
  // Nothing changes when the form lacks the control or the template has no rectangle for this
  // kind, as for every set point and valve control of a meter.
  if (control == nullptr || !source) return;
  form::Rect rect = source->rect;
  if (control->kind == form::Kind::ComboBox) rect.height = control->rect.height;
  form.SetRect(name, rect);
  if (source->font) {
    // Starting from the control's own font keeps everything but the face and size, such as its
    // weight.
    form::Font font = control->font;
    font.face = std::string(source->font->face);
    font.size = source->font->size;
    form.SetFont(name, std::move(font));
  }
}

// Keeps the window's size and lets PlaceInWorkArea choose its position under the
// CentreWhenRoomBothWays rule.
void CentreMainWindow(form::Form& form, const form::Rect& workArea) {
  const form::Rect window = form.Get(kMainWindowName).rect;
  form.SetRect(kMainWindowName,
               PlaceInWorkArea(window, workArea, Placement::CentreWhenRoomBothWays));
}

}  // namespace

void LayoutMainWindow(form::Form& form, bool isMeter, const form::Rect& workArea) {
  SetVisibleIfPresent(form, form::names::CommCountLabel, false);

  const LayoutTemplate& layout = TemplateFor(isMeter);

  // Only the size comes from the template; for example a meter window becomes 10200 by 4560 twips.
  // The left and top kept here are replaced when the window is centred at the end.
  form::Rect window = form.Get(kMainWindowName).rect;
  window.width = layout.windowWidth;
  window.height = layout.windowHeight;
  form.SetRect(kMainWindowName, window);

  SetTextIfPresent(form, form::names::ReadMeterParameters, "Read Parameters");
  SetTextIfPresent(form, form::names::ZeroMeter,
                   isMeter ? "Zero Flow Meter" : "Zero Flow Controller");

  // A meter hides all ten controls and a controller shows them.
  for (std::string_view name : kSetpointAndValveControls) {
    SetVisibleIfPresent(form, name, !isMeter);
  }
  // Hidden controls keep their last places; they are placed again when they are shown.
  if (!isMeter) {
    for (std::string_view name : kSetpointAndValveControls) Place(form, layout, name);
  }

  // The readouts and their captions exist in both kinds and are placed for each.
  for (std::string_view name : {form::names::FullScaleLbl, form::names::FullScaleScr,
                                form::names::MassFlowLbl, form::names::MassFlowScr}) {
    Place(form, layout, name);
  }

  // Both kinds share these frame captions; only the zeroing menu entry names the kind.
  Place(form, layout, form::names::UserFrame);
  SetTextIfPresent(form, form::names::UserFrame, "Mass Flow Meter");
  Place(form, layout, form::names::ChangeFrame);
  SetTextIfPresent(form, form::names::ChangeFrame, "Change Meter Parameters");

  Place(form, layout, form::names::IdFrame);
  Place(form, layout, form::names::PassWordLbl);
  Place(form, layout, form::names::PasswordBox);
  Place(form, layout, form::names::FirmwareHeaderLbl);
  SetTextIfPresent(form, form::names::FirmwareHeaderLbl, layout.firmwareHeaderCaption);
  for (std::string_view name :
       {form::names::FirmwareLabel, form::names::SerialNumberHeaderLbl,
        form::names::SerialNumberLabel, form::names::LastCaliHeaderLbl, form::names::LastCaliLbl}) {
    Place(form, layout, name);
  }

  for (std::string_view name :
       {form::names::UnitsChangeLbl, form::names::CBoxUnitNames, form::names::OutPutChangeLbl,
        form::names::CBoxOutputNames, form::names::GasChangeLbl, form::names::TMlbl,
        form::names::TMParenthLbl, form::names::CBoxGasNames, form::names::FullScaleChangeLbl,
        form::names::FullScaleBox, form::names::PasswordChangeLbl, form::names::ChangePasswordBox,
        form::names::ChangeFrame}) {
    Place(form, layout, name);
  }

  // Drops any maximum full scale shown here until the instrument reports it again.
  Place(form, layout, form::names::MaxFSLbl);
  SetTextIfPresent(form, form::names::MaxFSLbl, layout.maxFullScaleCaption);

  CentreMainWindow(form, workArea);
}

void HandleDisplayChange(form::Form& form, bool isMeter, const form::Rect& workArea,
                         ActiveWindow* active) {
  if (active != nullptr) {
    // A window wider than the work area moves to the work area's left edge but keeps its width;
    // one taller moves to its top and is cut to its height. With a work area of 0, 0, 9600, 7200
    // and a window of 500, 300, 11760, 8000, the result is 0, 0, 11760, 7200.
    form::Rect rect = active->Bounds();
    const form::Rect before = rect;
    if (workArea.width < rect.width) rect.left = workArea.left;
    if (workArea.height < rect.height) {
      rect.top = workArea.top;
      rect.height = workArea.height;
    }
    // The window is written only when one of the two rules changed it.
    if (!(rect == before)) active->SetBounds(rect);
  }
  // The main window is centred here at its old size and again inside LayoutMainWindow at its new
  // one.
  CentreMainWindow(form, workArea);
  LayoutMainWindow(form, isMeter, workArea);
}

}  // namespace vevedo::layout
