#pragma once

#include "form/control.h"

namespace vevedo::layout {

enum class Placement {
  // The main window: centred only when the work area is strictly larger both ways; otherwise it
  // stays at the screen's (0, 0).
  CentreWhenRoomBothWays,
  // The start-up dialog: each direction on its own; a direction without room gets 0.
  CentreEachWay,
};

// Places an outer window rectangle (screen twips) in the work area: a third of the free height
// above it, half of the free width on its left. Width and height are returned unchanged.
form::Rect PlaceInWorkArea(form::Rect window, const form::Rect& workArea, Placement policy);

}  // namespace vevedo::layout
