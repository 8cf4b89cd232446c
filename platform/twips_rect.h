#pragma once

namespace vevedo::platform {

// A rectangle in twips (1/1440 inch): the screen's work area, a window on it, a control in its
// container (relative to the container).
struct TwipsRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const TwipsRect&) const = default;
};

}  // namespace vevedo::platform
