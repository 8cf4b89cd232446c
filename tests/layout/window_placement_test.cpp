/*
 * Drives PlaceInWorkArea through a table of window and work-area rectangles in twips, checking the
 * returned left and top against each row and that width and height come back unchanged. With room
 * on an axis, the window is centred across and set a third of the spare height down, measured from
 * the work area's own origin. An axis without room puts that edge at 0. CentreWhenRoomBothWays
 * needs room on both axes before it moves anything, while CentreEachWay treats each axis apart. An
 * equal size counts as no room.
 */
#include "layout/window_placement.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vevedo::layout {
namespace {

using form::Rect;

// One table row: what names the row in failure output, then the policy, the window's current
// rectangle, the work area, and the left and top expected back.
struct PlacementCase {
  const char* what;
  Placement policy;
  Rect window;
  Rect workArea;
  int left;
  int top;
};

std::ostream& operator<<(std::ostream& out, const PlacementCase& c) { return out << c.what; }

class PlaceInWorkAreaTable : public testing::TestWithParam<PlacementCase> {};

TEST_P(PlaceInWorkAreaTable, PutsTheWindowWhereThePolicySays) {
  const PlacementCase& c = GetParam();
  const Rect placed = PlaceInWorkArea(c.window, c.workArea, c.policy);
  EXPECT_EQ(placed.left, c.left);
  EXPECT_EQ(placed.top, c.top);
  EXPECT_EQ(placed.width, c.window.width);
  EXPECT_EQ(placed.height, c.window.height);
}

constexpr Placement kBoth = Placement::CentreWhenRoomBothWays;
constexpr Placement kEach = Placement::CentreEachWay;

// Worked rows: the controller leaves 15360 - 11760 = 3600 across, halved to 1800, and 11520 - 6120
// = 5400 down, a third of which is 1800. Off the origin, the work area's 600 and 400 are added to
// these. Halves and thirds round to the nearest twip, with a half going up: 1/3 gives 0, 2/3 gives
// 1 and 3/2 gives 2. In the dialog rows an axis lacking room gives 0, not the work area's 120 or
// 240.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceInWorkAreaTable,
    testing::Values(
        // 1024 x 768 pixels at 15 twips a pixel.
        PlacementCase{
            "controller on 1024x768", kBoth, {0, 0, 11760, 6120}, {0, 0, 15360, 11520}, 1800, 1800},
        PlacementCase{
            "meter on 1024x768", kBoth, {0, 0, 10200, 4560}, {0, 0, 15360, 11520}, 2580, 2320},
        PlacementCase{"old position is ignored",
                      kBoth,
                      {5000, 7000, 11760, 6120},
                      {0, 0, 15360, 11520},
                      1800,
                      1800},
        PlacementCase{"work area off the origin",
                      kBoth,
                      {0, 0, 11760, 6120},
                      {600, 400, 15360, 11520},
                      2400,
                      2200},
        PlacementCase{"equal height stays at origin",
                      kBoth,
                      {3000, 3000, 11760, 6120},
                      {0, 0, 15360, 6120},
                      0,
                      0},
        PlacementCase{"equal width stays at origin",
                      kBoth,
                      {3000, 3000, 11760, 6120},
                      {0, 0, 11760, 11520},
                      0,
                      0},
        PlacementCase{"wider only stays at origin",
                      kBoth,
                      {0, 0, 11760, 6120},
                      {300, 300, 15360, 5000},
                      0,
                      0},
        PlacementCase{"higher only stays at origin",
                      kBoth,
                      {0, 0, 11760, 6120},
                      {300, 300, 9000, 11520},
                      0,
                      0},
        PlacementCase{"a third twip rounds down", kBoth, {0, 0, 100, 100}, {0, 0, 102, 101}, 1, 0},
        PlacementCase{
            "two thirds of a twip round up", kBoth, {0, 0, 100, 100}, {0, 0, 103, 102}, 2, 1},
        PlacementCase{"dialog with room both ways",
                      kEach,
                      {0, 0, 6000, 3000},
                      {0, 0, 15360, 11520},
                      4680,
                      2840},
        PlacementCase{"dialog with room in height only",
                      kEach,
                      {900, 900, 6000, 3000},
                      {120, 240, 5000, 11520},
                      0,
                      3080},
        PlacementCase{"dialog with room in width only",
                      kEach,
                      {900, 900, 6000, 3000},
                      {120, 240, 15360, 3000},
                      4800,
                      0},
        PlacementCase{
            "dialog without room", kEach, {900, 900, 6000, 3000}, {120, 240, 6000, 2000}, 0, 0}));

}  // namespace
}  // namespace vevedo::layout
