#include "layout/window_placement.h"

#include <cmath>

namespace vevedo::layout {
namespace {

// Twips are whole numbers here; the fraction left by the thirds rounds to the nearest twip.
int Offset(int origin, int room, int size, double divisor) {
  return static_cast<int>(std::lround(origin + (static_cast<double>(room) - size) / divisor));
}

}  // namespace

form::Rect PlaceInWorkArea(form::Rect window, const form::Rect& workArea, Placement policy) {
  const bool higher = workArea.height > window.height;
  const bool wider = workArea.width > window.width;
  window.left = 0;
  window.top = 0;
  if (policy == Placement::CentreWhenRoomBothWays && !(higher && wider)) return window;
  if (higher) window.top = Offset(workArea.top, workArea.height, window.height, 3.0);
  if (wider) window.left = Offset(workArea.left, workArea.width, window.width, 2.0);
  return window;
}

}  // namespace vevedo::layout
