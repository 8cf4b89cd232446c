#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/twips_rect.h"

namespace vevedo::form {

// Positions and sizes are twips (1/1440 inch), relative to the control's container.
using Rect = platform::TwipsRect;

struct Font {
  std::string face = "MS Sans Serif";
  double size = 8.25;
  bool bold = false;
  bool operator==(const Font&) const = default;
};

struct Colour {
  std::uint8_t red = 255;
  std::uint8_t green = 255;
  std::uint8_t blue = 255;
  bool operator==(const Colour&) const = default;
};

inline constexpr Colour kWhite{255, 255, 255};
inline constexpr Colour kPaleYellow{255, 255, 192};
inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kDarkRed{192, 0, 0};

enum class Kind {
  Window,
  Frame,
  Label,
  TextBox,
  ComboBox,
  PictureBox,
  Menu,
  OptionButton,
  Button,
};

// Which property of a control a change touched, so a binding can push only that one.
enum class Property {
  Text,
  List,
  Enabled,
  BackColour,
  ForeColour,
  Visible,
  Rect,
  Font,
  MaxLength,
  Checked
};

// One control as plain data. `text` is a label's, frame's, menu entry's or window's caption and a
// box's text. Texts are single-byte (Latin-1) strings, as the instrument sends them.
struct Control {
  std::string name;
  Kind kind = Kind::Label;
  std::string container;  // the name of the frame or window it sits in; empty for a window
  std::string text;
  std::vector<std::string> list;  // the entries of a drop-down box
  bool enabled = true;
  bool visible = true;
  bool checked = false;  // option buttons
  Colour backColour = kWhite;
  Colour foreColour = kBlack;
  Rect rect;
  Font font;
  int maxLength = 0;  // text boxes; 0 means no limit
  // The label whose caption names this control for assistive technology; empty when none does.
  std::string namedBy;
};

}  // namespace vevedo::form
