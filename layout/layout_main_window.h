#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "form/control_names.h"
#include "form/form.h"

namespace vevedo::layout {

// The ten controls of the set point and the valve: a meter has neither, so its layout hides them.
inline constexpr std::array<std::string_view, 10> kSetpointAndValveControls{
    form::names::SetPointLbl,
    form::names::SetpointScr,
    form::names::ValveStateLbl,
    form::names::ValveScr,
    form::names::ValveOperationLbl,
    form::names::CBoxValveNames,
    form::names::SetPointChangeSourceLbl,
    form::names::CBoxSetpointNames,
    form::names::SetPointValueChangeLbl,
    form::names::SetPBox};

// Lays the main window out for a meter or a controller from its template and centres it in the
// work area (screen twips). The window is the form's control "MeterDuderaMain"; its rectangle is
// its outer rectangle on the screen.
void LayoutMainWindow(form::Form& form, bool isMeter, const form::Rect& workArea);

// Whichever of the program's windows is active when the display changes: its outer rectangle in
// screen twips, read and written.
class ActiveWindow {
 public:
  virtual ~ActiveWindow() = default;
  virtual form::Rect Bounds() const = 0;
  virtual void SetBounds(const form::Rect& rect) = 0;
};

// A window of a form model as the active window (the main window is usually the active one).
class FormWindow : public ActiveWindow {
 public:
  FormWindow(form::Form& form, std::string name) : form_(form), name_(std::move(name)) {}
  form::Rect Bounds() const override { return form_.Get(name_).rect; }
  void SetBounds(const form::Rect& rect) override { form_.SetRect(name_, rect); }

 private:
  form::Form& form_;
  std::string name_;
};

// The display settings changed: pull the active window (nullptr when none of the program's
// windows is active) back into the work area, then centre and lay out the main window again.
void HandleDisplayChange(form::Form& form, bool isMeter, const form::Rect& workArea,
                         ActiveWindow* active);

}  // namespace vevedo::layout
