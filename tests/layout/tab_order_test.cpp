/*
 * Checks TabOrder on small forms built with Add. Focusable controls come out row by row, top first
 * and then left first, by their place in the window, so a frame's offset is added to what it
 * holds. Windows, frames, labels and picture boxes are left out. Controls on one place keep their
 * form order, and a container loop or a missing container still yields every focusable control.
 */
#include "layout/tab_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vevedo::layout {
namespace {

using form::Kind;
using Names = std::vector<std::string>;

// Builds one control from its parts and moves it into the form; only the window itself is given an
// empty container.
void Add(form::Form& form, const char* name, Kind kind, const char* container, form::Rect rect) {
  form::Control control;
  control.name = name;
  control.kind = kind;
  control.container = container;
  control.rect = rect;
  form.Add(std::move(control));
}

TEST(TabOrder, RowByRowByPlaceInTheWindowAcrossFrames) {
  form::Form form;
  Add(form, "Window", Kind::Window, "", {5000, 5000, 9000, 9000});
  Add(form, "Frame", Kind::Frame, "Window", {1000, 500, 4000, 4000});
  Add(form, "InFrame", Kind::TextBox, "Frame", {100, 100, 500, 300});    // window 1100, 600
  Add(form, "Beside", Kind::TextBox, "Window", {0, 600, 500, 300});      // same row, further left
  Add(form, "Top", Kind::ComboBox, "Window", {3000, 200, 500, 300});     // the first row
  Add(form, "Caption", Kind::Label, "Window", {0, 0, 500, 300});         // takes no focus
  Add(form, "Readout", Kind::PictureBox, "Window", {0, 100, 500, 300});  // takes no focus
  Add(form, "Button", Kind::Button, "Window", {0, 900, 500, 300});
  Add(form, "Option", Kind::OptionButton, "Frame", {0, 400, 500, 300});  // window 1000, 900
  EXPECT_EQ(TabOrder(form), (Names{"Top", "Beside", "InFrame", "Button", "Option"}));
}

TEST(TabOrder, ControlsOnOnePlaceKeepTheirOrderInTheForm) {
  form::Form form;
  Add(form, "Window", Kind::Window, "", {});
  Add(form, "Second", Kind::TextBox, "Window", {10, 10, 5, 5});
  Add(form, "First", Kind::TextBox, "Window", {10, 10, 5, 5});
  EXPECT_EQ(TabOrder(form), (Names{"Second", "First"}));
}

// Only the relative order is checked here: Orphan, whose container does not exist, and Looped,
// whose two frames contain each other, must both appear, and neither loop frame may.
TEST(TabOrder, ABrokenContainerChainStillGivesAnOrder) {
  form::Form form;
  Add(form, "LoopA", Kind::Frame, "LoopB", {100, 100, 10, 10});
  Add(form, "LoopB", Kind::Frame, "LoopA", {100, 100, 10, 10});
  Add(form, "Looped", Kind::TextBox, "LoopA", {0, 0, 10, 10});
  Add(form, "Orphan", Kind::TextBox, "NoSuchFrame", {0, 50, 10, 10});
  EXPECT_EQ(TabOrder(form), (Names{"Orphan", "Looped"}));
}

}  // namespace
}  // namespace vevedo::layout
