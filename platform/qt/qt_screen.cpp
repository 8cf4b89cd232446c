/*
 * Converts between twips and pixels by a screen's logical resolution, and reports the primary
 * screen's work area in twips.
 */
#include "platform/qt/qt_screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace vevedo::platform {

double TwipsPerPixel(const QWidget* widget) {
  const QScreen* screen = widget != nullptr ? widget->screen() : QGuiApplication::primaryScreen();
  // With no screen, or a resolution of zero or less, 96 is assumed: 1440 / 96 gives 15 twips per
  // pixel.
  const double dpi = screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
  return kTwipsPerInch / (dpi > 0 ? dpi : 96.0);
}

int TwipsToPixels(int twips, double twipsPerPixel) {
  // Rounds to nearest, halves away from zero: at 15 twips per pixel, 1000 twips are 66.67, so 67
  // pixels.
  return static_cast<int>(std::lround(twips / twipsPerPixel));
}

int PixelsToTwips(int pixels, double twipsPerPixel) {
  return static_cast<int>(std::lround(pixels * twipsPerPixel));
}

TwipsRect QtScreen::WorkArea() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  const QRect area = screen->availableGeometry();
  // The default argument means the primary screen's resolution is used, the same screen whose
  // geometry is read.
  const double tpp = TwipsPerPixel();
  return {PixelsToTwips(area.left(), tpp), PixelsToTwips(area.top(), tpp),
          PixelsToTwips(area.width(), tpp), PixelsToTwips(area.height(), tpp)};
}

}  // namespace vevedo::platform
