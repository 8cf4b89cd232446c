#pragma once

#include "form/control.h"

namespace vevedo::platform {

// The screen's work area (the desktop less task bars), in twips.
class Screen {
 public:
  virtual ~Screen() = default;
  virtual form::Rect WorkArea() const = 0;
};

}  // namespace vevedo::platform
