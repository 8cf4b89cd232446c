#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "form/control.h"

namespace vevedo::layout {

// Only the face and the size travel from a template to a control; the control keeps its weight.
struct TemplateFont {
  std::string_view face;
  double size = 0;
};

// One control of both templates. `meter` is empty for the set point and valve controls, which a
// meter does not show. `font` is empty for the readout boxes and IdFrame: they keep their own.
// Combo box heights are recorded but never applied; a combo box's height follows its font.
struct TemplateRow {
  std::string_view name;
  std::optional<form::Rect> meter;
  form::Rect controller;
  std::optional<TemplateFont> font;
};

// A template control as one kind sees it.
struct TemplateControl {
  std::string_view name;
  form::Rect rect;
  std::optional<TemplateFont> font;
};

struct LayoutTemplate {
  std::string_view name;
  bool isMeter = false;
  int windowWidth = 0;
  int windowHeight = 0;
  std::string_view firmwareHeaderCaption;
  std::string_view maxFullScaleCaption;

  // Looks a control up by name without regard to case; empty when this kind does not place it.
  std::optional<TemplateControl> Find(std::string_view controlName) const;
};

extern const LayoutTemplate MeterMidResForm;
extern const LayoutTemplate ControllerMidResForm;

const LayoutTemplate& TemplateFor(bool isMeter);

// Every control either template knows, in one table.
std::span<const TemplateRow> LayoutTemplateRows();

}  // namespace vevedo::layout
