#pragma once

#include <QWidget>

#include "platform/screen.h"

namespace vevedo::platform {

inline constexpr double kTwipsPerInch = 1440.0;

// Twips become pixels through the screen's logical resolution, so a window keeps its physical
// size on a high-density screen.
double TwipsPerPixel(const QWidget* widget = nullptr);
int TwipsToPixels(int twips, double twipsPerPixel);
int PixelsToTwips(int pixels, double twipsPerPixel);

// The primary screen's work area (the desktop less task bars), in twips.
class QtScreen : public Screen {
 public:
  TwipsRect WorkArea() const override;
};

}  // namespace vevedo::platform
