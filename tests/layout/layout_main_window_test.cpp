/*
 * Checks LayoutMainWindow and HandleDisplayChange against the main window design. Every fixture
 * starts from a MainWindow whose controls, other than the window and menus, carry a sentinel
 * rectangle and font. Any control a layout places or re-fonts therefore shows a change, and any it
 * skips keeps the sentinel. The cases cover what differs between meter and controller, rectangles
 * and fonts taken from the templates, switching between kinds, centring in a work area, and
 * display changes. A display change first fits an ActiveWindow into the work area, then lays out
 * and centres the main window.
 */
#include "layout/layout_main_window.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "form/main_form_design.h"
#include "layout/layout_templates.h"

namespace vevedo::layout {
namespace {

using form::Font;
using form::Kind;
using form::Rect;

// A 1024 x 768 screen at 15 twips a pixel: 1024 × 15 = 15360 and 768 × 15 = 11520. The fields run
// left, top, width, height.
constexpr Rect kScreen1024x768{0, 0, 15360, 11520};
// Its height of 44 reappears in the combo box cases, because layout keeps a combo box's height.
constexpr Rect kSentinelRect{11, 22, 33, 44};
const Font kSentinelFont{"Sentinel Face", 99, false};

// The main window as designed, with every control moved and re-fonted to values no template
// holds, so that each placement a layout makes (or must not make) shows.
class MainWindow {
 public:
  // Window and menu controls keep their design rectangle and font; only the rest get the
  // sentinels.
  MainWindow() {
    form::BuildMeterDuderaMain(form);
    for (const auto& control : form.Controls()) {
      if (control->kind == Kind::Window || control->kind == Kind::Menu) continue;
      form.SetRect(control->name, kSentinelRect);
      form.SetFont(control->name, kSentinelFont);
    }
  }
  // Get throws std::out_of_range for an unknown name, so a misspelt name in a case fails loudly
  // rather than reading a wrong control.
  const form::Control& operator[](std::string_view name) const { return form.Get(name); }
  form::Form form;
};

class LayoutMainWindowTest : public testing::Test {
 protected:
  MainWindow window;
  // The reference is declared after window, so it binds to a member that is already constructed.
  form::Form& form = window.form;
};

const char* KindName(bool isMeter) { return isMeter ? "meter" : "controller"; }

// ---- What differs by kind: window size, menu captions, the ten set point and valve controls.

TEST(SetpointAndValveControls, AreTheTenControlsAMeterHasNoUseFor) {
  // Written out here rather than taken from the layout: the other tests go by the layout's list.
  const std::array<std::string_view, 10> expected{"SetPointLbl",
                                                  "SetpointScr",
                                                  "ValveStateLbl",
                                                  "ValveScr",
                                                  "ValveOperationLbl",
                                                  "CBoxValveNames",
                                                  "SetPointChangeSourceLbl",
                                                  "CBoxSetpointNames",
                                                  "SetPointValueChangeLbl",
                                                  "SetPBox"};
  // std::array equality compares size and order, so a reordered list fails too.
  EXPECT_EQ(kSetpointAndValveControls, expected);
}

// Per kind: the expected window width and height in twips, and the caption of the zero menu entry.
struct KindCase {
  bool isMeter;
  int width;
  int height;
  const char* zeroCaption;
};

std::ostream& operator<<(std::ostream& out, const KindCase& c) {
  return out << KindName(c.isMeter);
}

class LayoutByKind : public LayoutMainWindowTest, public testing::WithParamInterface<KindCase> {};

// The expected sizes come from the instantiation below: a meter is 10200 × 4560 and a controller
// 11760 × 6120.
TEST_P(LayoutByKind, SetsTheWindowSizeForTheKind) {
  LayoutMainWindow(form, GetParam().isMeter, kScreen1024x768);
  EXPECT_EQ(window[form::kMainWindowName].rect.width, GetParam().width);
  EXPECT_EQ(window[form::kMainWindowName].rect.height, GetParam().height);
}

TEST_P(LayoutByKind, CaptionsTheMenuEntriesForTheKind) {
  LayoutMainWindow(form, GetParam().isMeter, kScreen1024x768);
  EXPECT_EQ(window["ReadMeterParameters"].text, "Read Parameters");
  EXPECT_EQ(window["ZeroMeter"].text, GetParam().zeroCaption);
  // Captions only: the switched-off entry stays off.
  EXPECT_FALSE(window["ZeroMeter"].enabled);
}

TEST_P(LayoutByKind, BothKindsShareTheFrameCaptions) {
  LayoutMainWindow(form, GetParam().isMeter, kScreen1024x768);
  EXPECT_EQ(window["UserFrame"].text, "Mass Flow Meter");
  EXPECT_EQ(window["ChangeFrame"].text, "Change Meter Parameters");
  EXPECT_EQ(window["FirmwareHeaderLbl"].text, "Firmware Version:");
}

// The ten follow the kind, while the shared readouts, frames and gas box stay visible for both
// kinds.
TEST_P(LayoutByKind, ShowsTheSetpointAndValveControlsOnlyForAController) {
  LayoutMainWindow(form, GetParam().isMeter, kScreen1024x768);
  for (std::string_view name : kSetpointAndValveControls) {
    EXPECT_EQ(window[name].visible, !GetParam().isMeter) << name;
  }
  for (const char* name : {"MassFlowScr", "FullScaleScr", "IdFrame", "CBoxGasNames", "UserFrame"}) {
    EXPECT_TRUE(window[name].visible) << name;
  }
}

// Both kinds hide CommCountLabel, yet the next test shows its rectangle still at the sentinel, so
// hiding a control and placing it are separate steps.
TEST_P(LayoutByKind, HidesTheCommCounter) {
  LayoutMainWindow(form, GetParam().isMeter, kScreen1024x768);
  EXPECT_FALSE(window["CommCountLabel"].visible);
}

TEST_P(LayoutByKind, LeavesControlsOutsideTheTemplateInPlace) {
  LayoutMainWindow(form, GetParam().isMeter, kScreen1024x768);
  EXPECT_EQ(window["RunningLabel"].rect, kSentinelRect);
  EXPECT_EQ(window["CommCountLabel"].rect, kSentinelRect);
}

// Both labels are loaded with other text first. The layout returns them to their fixed captions
// and drops the appended value in MaxFSLbl.
TEST_P(LayoutByKind, ResetsTheMaximumFullScaleCaption) {
  form.SetText("MaxFSLbl", "Max Full Scale 200.0");
  form.SetText("FirmwareHeaderLbl", "something else");
  LayoutMainWindow(form, GetParam().isMeter, kScreen1024x768);
  EXPECT_EQ(window["MaxFSLbl"].text, "Max Full Scale");
  EXPECT_EQ(window["FirmwareHeaderLbl"].text, "Firmware Version:");
}

// Captions outside that reset, the contents of boxes and the window caption all survive the
// layout.
TEST_P(LayoutByKind, KeepsOtherCaptionsAndTexts) {
  form.SetText("GasChangeLbl", "kept caption");
  form.SetText("FullScaleBox", "12.50");
  LayoutMainWindow(form, GetParam().isMeter, kScreen1024x768);
  EXPECT_EQ(window["GasChangeLbl"].text, "kept caption");
  EXPECT_EQ(window["FullScaleBox"].text, "12.50");
  EXPECT_EQ(window[form::kMainWindowName].text, form::kMainWindowCaption);
}

// Combo boxes are moved, as their changed left edge shows, but keep the height they already had,
// here the sentinel 44.
TEST_P(LayoutByKind, ComboBoxesKeepTheirHeight) {
  LayoutMainWindow(form, GetParam().isMeter, kScreen1024x768);
  for (const char* name : {"CBoxGasNames", "CBoxUnitNames", "CBoxOutputNames"}) {
    EXPECT_EQ(window[name].rect.height, kSentinelRect.height) << name;
    EXPECT_NE(window[name].rect.left, kSentinelRect.left) << name;
  }
}

// These three are placed, so their rectangles leave the sentinel, but they keep their own font.
TEST_P(LayoutByKind, ReadoutsAndIdFrameKeepTheirOwnFonts) {
  LayoutMainWindow(form, GetParam().isMeter, kScreen1024x768);
  for (const char* name : {"MassFlowScr", "FullScaleScr", "IdFrame"}) {
    EXPECT_EQ(window[name].font, kSentinelFont) << name;
    EXPECT_NE(window[name].rect, kSentinelRect) << name;
  }
}

// Both start bold. After layout, face and size are the template's (13.5 for PasswordBox, 8.25 for
// GasChangeLbl), but the weight is still bold.
TEST_P(LayoutByKind, CopiesFaceAndSizeButKeepsTheWeight) {
  form.SetFont("PasswordBox", {"Sentinel Face", 99, true});
  form.SetFont("GasChangeLbl", {"Sentinel Face", 99, true});
  LayoutMainWindow(form, GetParam().isMeter, kScreen1024x768);
  EXPECT_EQ(window["PasswordBox"].font, (Font{"MS Sans Serif", 13.5, true}));
  EXPECT_EQ(window["GasChangeLbl"].font, (Font{"MS Sans Serif", 8.25, true}));
}

// Every template row names a control of the design. TemplateFor picks a template by kind, and only
// the controller's template lists the ten.
TEST_P(LayoutByKind, EveryTemplateControlExistsInTheMainWindow) {
  for (const TemplateRow& row : LayoutTemplateRows()) {
    EXPECT_NE(form.Find(row.name), nullptr) << row.name;
  }
  for (std::string_view name : kSetpointAndValveControls) {
    EXPECT_EQ(TemplateFor(GetParam().isMeter).Find(name).has_value(), !GetParam().isMeter) << name;
  }
}

// The name generator turns each case into "meter" or "controller" for the test names.
INSTANTIATE_TEST_SUITE_P(Kinds, LayoutByKind,
                         testing::Values(KindCase{true, 10200, 4560, "Zero Flow Meter"},
                                         KindCase{false, 11760, 6120, "Zero Flow Controller"}),
                         [](const auto& info) {
                           return std::string(KindName(info.param.isMeter));
                         });

// ---- Rectangles: several per container, both kinds.

struct RectCase {
  bool isMeter;
  const char* name;
  Rect rect;
};

std::ostream& operator<<(std::ostream& out, const RectCase& c) {
  return out << KindName(c.isMeter) << " " << c.name;
}

class LayoutRectangles : public LayoutMainWindowTest,
                         public testing::WithParamInterface<RectCase> {};

TEST_P(LayoutRectangles, PlacesTheControlFromTheTemplate) {
  LayoutMainWindow(form, GetParam().isMeter, kScreen1024x768);
  EXPECT_EQ(window[GetParam().name].rect, GetParam().rect);
}

// Each frame's size follows its kind: the controller's UserFrame is 11055 wide against the meter's
// 9735, and its ChangeFrame is taller.
INSTANTIATE_TEST_SUITE_P(WindowLevel, LayoutRectangles,
                         testing::Values(RectCase{true, "UserFrame", {240, 120, 9735, 4335}},
                                         RectCase{false, "UserFrame", {120, 120, 11055, 5415}},
                                         RectCase{true, "ChangeFrame", {600, 1920, 6255, 2055}},
                                         RectCase{false, "ChangeFrame", {600, 1920, 7695, 3135}}));

INSTANTIATE_TEST_SUITE_P(InUserFrame, LayoutRectangles,
                         testing::Values(RectCase{true, "MassFlowLbl", {1080, 360, 1815, 375}},
                                         RectCase{false, "MassFlowScr", {480, 720, 1815, 735}},
                                         RectCase{true, "FullScaleScr", {3840, 720, 2055, 735}},
                                         RectCase{false, "FullScaleLbl", {8400, 360, 2055, 375}},
                                         RectCase{false, "SetpointScr", {3000, 720, 2295, 735}},
                                         RectCase{false, "ValveStateLbl", {6000, 360, 1815, 375}},
                                         RectCase{true, "IdFrame", {6960, 480, 2175, 3495}},
                                         RectCase{false, "IdFrame", {8520, 1680, 2175, 3495}}));

INSTANTIATE_TEST_SUITE_P(
    InIdFrame, LayoutRectangles,
    testing::Values(RectCase{true, "PassWordLbl", {480, 360, 1215, 255}},
                    RectCase{false, "PassWordLbl", {600, 360, 735, 255}},
                    RectCase{true, "PasswordBox", {720, 600, 735, 405}},
                    RectCase{false, "MaxFSLbl", {120, 1200, 1935, 255}},
                    RectCase{true, "SerialNumberHeaderLbl", {240, 1680, 1695, 255}},
                    RectCase{false, "SerialNumberLabel", {240, 1920, 1695, 255}},
                    RectCase{true, "FirmwareHeaderLbl", {360, 2280, 1455, 255}},
                    RectCase{false, "FirmwareHeaderLbl", {240, 2280, 1695, 255}},
                    RectCase{true, "LastCaliLbl", {360, 3120, 1455, 255}}));

INSTANTIATE_TEST_SUITE_P(
    InChangeFrame, LayoutRectangles,
    testing::Values(RectCase{true, "TMlbl", {4320, 480, 255, 135}},
                    RectCase{false, "TMlbl", {6720, 480, 255, 135}},
                    RectCase{true, "TMParenthLbl", {4530, 480, 135, 255}},
                    RectCase{true, "UnitsChangeLbl", {720, 480, 1455, 300}},
                    RectCase{false, "OutPutChangeLbl", {480, 2160, 2295, 300}},
                    RectCase{true, "FullScaleBox", {2880, 1440, 1095, 420}},
                    RectCase{false, "ChangePasswordBox", {3120, 2400, 735, 420}},
                    RectCase{false, "SetPointChangeSourceLbl", {2520, 1320, 2535, 300}},
                    RectCase{false, "SetPBox", {720, 720, 1095, 420}},
                    // Combo boxes: the sentinel height stays.
                    RectCase{true, "CBoxUnitNames", {960, 720, 975, 44}},
                    RectCase{false, "CBoxSetpointNames", {2760, 1560, 1935, 44}}));

// ---- Fonts.

struct FontCase {
  bool isMeter;
  const char* name;
  const char* face;
  double size;
};

std::ostream& operator<<(std::ostream& out, const FontCase& c) {
  return out << KindName(c.isMeter) << " " << c.name;
}

class LayoutFonts : public LayoutMainWindowTest, public testing::WithParamInterface<FontCase> {};

TEST_P(LayoutFonts, TakesFaceAndSizeFromTheTemplate) {
  LayoutMainWindow(form, GetParam().isMeter, kScreen1024x768);
  EXPECT_EQ(window[GetParam().name].font, (Font{GetParam().face, GetParam().size, false}));
}

INSTANTIATE_TEST_SUITE_P(Fonts, LayoutFonts,
                         testing::Values(FontCase{true, "MassFlowLbl", "MS Sans Serif", 13.5},
                                         FontCase{false, "SetPointLbl", "MS Sans Serif", 13.5},
                                         FontCase{false, "FullScaleLbl", "MS Sans Serif", 13.5},
                                         FontCase{true, "PasswordBox", "MS Sans Serif", 13.5},
                                         FontCase{true, "FullScaleBox", "MS Sans Serif", 12},
                                         FontCase{false, "ChangePasswordBox", "MS Sans Serif", 12},
                                         FontCase{false, "SetPBox", "MS Sans Serif", 12},
                                         FontCase{true, "TMlbl", "MS Serif", 6},
                                         FontCase{false, "TMlbl", "MS Serif", 6},
                                         FontCase{true, "UserFrame", "MS Sans Serif", 8.25},
                                         FontCase{false, "MaxFSLbl", "MS Sans Serif", 8.25},
                                         FontCase{true, "CBoxGasNames", "MS Sans Serif", 8.25},
                                         FontCase{false, "CBoxValveNames", "MS Sans Serif", 8.25}));

// ---- Switching kinds.

TEST_F(LayoutMainWindowTest, ControllerToMeterHidesTheTenAndLeavesTheirPlaces) {
  // Laid out as a controller first, so the ten hold template places to compare against after the
  // switch.
  LayoutMainWindow(form, false, kScreen1024x768);
  std::vector<Rect> controllerPlaces;
  for (std::string_view name : kSetpointAndValveControls) {
    controllerPlaces.push_back(window[name].rect);
  }

  // Switching to a meter hides the ten without moving them. The meter's UserFrame rectangle and
  // zero caption show that the meter layout was applied.
  LayoutMainWindow(form, true, kScreen1024x768);
  for (std::size_t i = 0; i < kSetpointAndValveControls.size(); ++i) {
    const std::string_view name = kSetpointAndValveControls[i];
    EXPECT_FALSE(window[name].visible) << name;
    EXPECT_EQ(window[name].rect, controllerPlaces[i]) << name;
  }
  EXPECT_EQ(window["UserFrame"].rect, (Rect{240, 120, 9735, 4335}));
  EXPECT_EQ(window["ZeroMeter"].text, "Zero Flow Meter");
}

TEST_F(LayoutMainWindowTest, MeterToControllerShowsAndPlacesTheTenAgain) {
  LayoutMainWindow(form, true, kScreen1024x768);
  for (std::string_view name : kSetpointAndValveControls) {
    // A meter layout never places the ten, so they are still at the sentinel.
    EXPECT_EQ(window[name].rect, kSentinelRect) << name << " placed in a meter";
  }

  LayoutMainWindow(form, false, kScreen1024x768);
  for (std::string_view name : kSetpointAndValveControls) {
    EXPECT_TRUE(window[name].visible) << name;
    // Only left, top and width are compared, because the combo boxes among the ten keep their own
    // height.
    const Rect expected = ControllerMidResForm.Find(name)->rect;
    EXPECT_EQ(window[name].rect.left, expected.left) << name;
    EXPECT_EQ(window[name].rect.top, expected.top) << name;
    EXPECT_EQ(window[name].rect.width, expected.width) << name;
  }
  EXPECT_EQ(window["SetPointValueChangeLbl"].rect, (Rect{120, 480, 2415, 300}));
  EXPECT_EQ(window["ValveScr"].rect, (Rect{6000, 720, 1815, 735}));
  // SetpointScr is a readout and keeps the sentinel font, while its label takes the template's
  // 13.5.
  EXPECT_EQ(window["SetpointScr"].font, kSentinelFont);
  EXPECT_EQ(window["SetPointLbl"].font, (Font{"MS Sans Serif", 13.5, false}));
  // The controller ends centred on the screen: left (15360 − 11760)/2 = 1800 and top (11520 −
  // 6120)/3 = 1800.
  EXPECT_EQ(window[form::kMainWindowName].rect, (Rect{1800, 1800, 11760, 6120}));
}

// ---- Placing the window.

struct CentreCase {
  const char* what;
  bool isMeter;
  Rect workArea;
  Rect window;
};

std::ostream& operator<<(std::ostream& out, const CentreCase& c) { return out << c.what; }

class LayoutCentring : public LayoutMainWindowTest,
                       public testing::WithParamInterface<CentreCase> {};

TEST_P(LayoutCentring, PlacesTheWindowInTheWorkArea) {
  // An arbitrary starting rectangle, so a result that kept it, or built on its size, would show.
  form.SetRect(form::kMainWindowName, {4321, 1234, 500, 400});
  LayoutMainWindow(form, GetParam().isMeter, GetParam().workArea);
  EXPECT_EQ(window[form::kMainWindowName].rect, GetParam().window);
}

// Across these cases, horizontal centring halves the spare width, while the top gets a third of
// the spare height: for a meter, (15360 − 10200)/2 = 2580 and (11520 − 4560)/3 = 2320. An offset
// work area adds its own origin: 600 + 1800 = 2400. If the window is not smaller in both
// directions, it lands at 0, 0 even when the work area starts at 300, 300. A meter in 11000 × 6000
// still centres: (11000 − 10200)/2 = 400 and (6000 − 4560)/3 = 480.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutCentring,
    testing::Values(
        CentreCase{"controller on 1024x768", false, kScreen1024x768, {1800, 1800, 11760, 6120}},
        CentreCase{"meter on 1024x768", true, kScreen1024x768, {2580, 2320, 10200, 4560}},
        CentreCase{
            "work area off the origin", false, {600, 450, 15360, 11520}, {2400, 2250, 11760, 6120}},
        CentreCase{"exactly as high", false, {0, 0, 15360, 6120}, {0, 0, 11760, 6120}},
        CentreCase{"exactly as wide", false, {0, 0, 11760, 11520}, {0, 0, 11760, 6120}},
        CentreCase{"larger in width only", false, {300, 300, 15360, 6000}, {0, 0, 11760, 6120}},
        CentreCase{"meter fits where controller does not",
                   true,
                   {0, 0, 11000, 6000},
                   {400, 480, 10200, 4560}}));

// ---- Display changes.

// The operating system's notion of the program's active window.
class FakeActiveWindow : public ActiveWindow {
 public:
  // Starts from the given rectangle, and SetBounds replaces it, so Bounds shows what
  // HandleDisplayChange did.
  explicit FakeActiveWindow(Rect rect) : rect_(rect) {}
  Rect Bounds() const override { return rect_; }
  void SetBounds(const form::Rect& rect) override { rect_ = rect; }

 private:
  form::Rect rect_;
};

TEST_F(LayoutMainWindowTest, DisplayChangeMovesAnActiveWindowWiderThanTheWorkAreaToItsLeft) {
  // 16000 is wider than the 15360 work area, so the left edge moves to the work area's 240 while
  // the top and the size stay.
  FakeActiveWindow active({5000, 700, 16000, 3000});
  HandleDisplayChange(form, false, {240, 90, 15360, 11520}, &active);
  EXPECT_EQ(active.Bounds(), (Rect{240, 700, 16000, 3000}));
}

TEST_F(LayoutMainWindowTest, DisplayChangeShrinksAnActiveWindowHigherThanTheWorkArea) {
  // 12000 is higher than 11520, so the top goes to 90 and the height to 11520, while the left edge
  // and the width stay.
  FakeActiveWindow active({500, 700, 3000, 12000});
  HandleDisplayChange(form, false, {240, 90, 15360, 11520}, &active);
  EXPECT_EQ(active.Bounds(), (Rect{500, 90, 3000, 11520}));
}

TEST_F(LayoutMainWindowTest, DisplayChangeLeavesAnActiveWindowThatFits) {
  FakeActiveWindow active({500, 700, 15360, 11520});
  // Exactly the work area's size, so it is untouched. The main window still gets the meter's size,
  // centred at 2580 and 2320.
  HandleDisplayChange(form, true, {0, 0, 15360, 11520}, &active);
  EXPECT_EQ(active.Bounds(), (Rect{500, 700, 15360, 11520}));
  EXPECT_EQ(window[form::kMainWindowName].rect, (Rect{2580, 2320, 10200, 4560}));
}

TEST_F(LayoutMainWindowTest, DisplayChangeWithoutActiveWindowStillLaysOutAndCentres) {
  form.SetText("MaxFSLbl", "Max Full Scale 50.00");
  // With a null active window nothing is fitted, but the layout still resets the caption, shows
  // the controller's ten and centres: 450 + (11520 − 6120)/3 = 2250.
  HandleDisplayChange(form, false, {600, 450, 15360, 11520}, nullptr);
  EXPECT_EQ(window[form::kMainWindowName].rect, (Rect{2400, 2250, 11760, 6120}));
  EXPECT_EQ(window["MaxFSLbl"].text, "Max Full Scale");
  EXPECT_TRUE(window["SetPBox"].visible);
}

TEST_F(LayoutMainWindowTest, DisplayChangeOnTheActiveMainWindowEndsInItsTemplateSize) {
  LayoutMainWindow(form, false, kScreen1024x768);
  // FormWindow presents the form's main window as the ActiveWindow, so fitting and layout act on
  // the same control. The end result is the template size centred in 12000 × 9000: (12000 −
  // 11760)/2 = 120 and (9000 − 6120)/3 = 960.
  FormWindow main(form, form::kMainWindowName);
  // A smaller screen: 800 x 600 pixels at 15 twips a pixel.
  HandleDisplayChange(form, false, {0, 0, 12000, 9000}, &main);
  EXPECT_EQ(window[form::kMainWindowName].rect, (Rect{120, 960, 11760, 6120}));
}

// Steps 1 to 3 before the layout: the main window is centred with the size it had when the
// display changed, then laid out and centred again.
class RectRecorder : public form::FormObserver {
 public:
  // Records only the main window's rectangle changes, in the order they happen.
  void ControlChanged(const form::Control& control, form::Property property) override {
    if (property == form::Property::Rect && control.name == form::kMainWindowName) {
      rects.push_back(control.rect);
    }
  }
  std::vector<Rect> rects;
};

TEST_F(LayoutMainWindowTest, DisplayChangeCentresTheWindowAsItIsBeforeLayingItOut) {
  // A 3000 × 3000 window: the first recorded rectangle centres that size, (15360 − 3000)/2 = 6180
  // and (11520 − 3000)/3 = 2840. The last one holds the meter's laid-out, centred rectangle.
  form.SetRect(form::kMainWindowName, {9, 9, 3000, 3000});
  RectRecorder recorder;
  form.SetObserver(&recorder);
  HandleDisplayChange(form, true, {0, 0, 15360, 11520}, nullptr);
  // The observer is removed before recorder goes out of scope, so the form keeps no pointer to it.
  form.SetObserver(nullptr);
  ASSERT_FALSE(recorder.rects.empty());
  EXPECT_EQ(recorder.rects.front(), (Rect{6180, 2840, 3000, 3000}));
  EXPECT_EQ(recorder.rects.back(), (Rect{2580, 2320, 10200, 4560}));
}

}  // namespace
}  // namespace vevedo::layout
