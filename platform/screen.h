#pragma once

#include "platform/twips_rect.h"

namespace vevedo::platform {

// The screen's work area (the desktop less task bars), in twips.
class Screen {
 public:
  virtual ~Screen() = default;
  virtual TwipsRect WorkArea() const = 0;
};

}  // namespace vevedo::platform
