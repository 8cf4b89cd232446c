#include "ui/core/readout_drawing.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

#include "form/main_form_design.h"

namespace vevedo::ui {
namespace {

// Every character as wide as ten twips a point, every line twenty twips a point high: positions
// can be worked out by hand.
class FakeMeasurer : public TextMeasurer {
 public:
  double TextWidth(std::string_view text, double points) const override {
    return static_cast<double>(text.size()) * points * 10;
  }
  double TextHeight(std::string_view, double points) const override { return points * 20; }
};

// The drawing area: 1755 twips wide and 675 high.
constexpr BoxSize kBox{1755, 675};

void ExpectPrinted(const PrintedText& printed, const char* text, double x, double y,
                   double points) {
  EXPECT_EQ(printed.text, text);
  EXPECT_DOUBLE_EQ(printed.x, x) << text;
  EXPECT_DOUBLE_EQ(printed.y, y) << text;
  EXPECT_DOUBLE_EQ(printed.points, points) << text;
}

class ReadoutDrawing : public testing::Test {
 protected:
  ReadoutDrawing() {
    form::BuildMeterDuderaMain(form);
    form.SetList("CBoxGasNames", {"Air", "Argon", "Nitrogen"});
    form.SetList("CBoxUnitNames", {"sl/m", "sccm"});
    form.SetText("CBoxUnitNames", "sl/m");
    form.SetList("CBoxSetpointNames", {"Duvoro Module/RS-232", "0-5 VDC"});
    form.SetList("CBoxValveNames", {"Auto", "Closed", "Purge"});
    record.FlowText = "12.50";
    record.FullScaleText = "100.0";
    record.SetpointText = "5.000";
    // Positions count from one: gas 3 is "Nitrogen", setpoint source 2 is "0-5 VDC", valve 1 is
    // "Auto".
    record.GasIndex = 3;
    record.InstrumentGasIndex = 3;
    record.SetpointSourceIndex = 2;
    record.valveIndex = 1;
  }

  form::Form form;
  link::InstrumentRecord record;
  FakeMeasurer measurer;
};

TEST_F(ReadoutDrawing, MassFlowCentresValueWithUnitsAndGasBelow) {
  const ReadoutPicture picture = ShowMassFlowScr(form, record, measurer, kBox);
  ASSERT_EQ(picture.size(), 3u);
  // 900 for the value and 500 for "sl/m " leave 355 twips, half on each side.
  ExpectPrinted(picture[0], "12.50", 177.5, 0, 18);
  EXPECT_FALSE(picture[0].endsLine);
  // The units start where the value ends: 177.5 + 900 = 1077.5.
  ExpectPrinted(picture[1], "sl/m ", 1077.5, 120, 10);
  EXPECT_TRUE(picture[1].endsLine);
  // One 10 pt line below the units, then the 30 twip gap.
  ExpectPrinted(picture[2], "Nitrogen", 477.5, 350, 10);
  // A space joins the texts on one line and a newline follows a text that ends its line.
  EXPECT_EQ(AccessibleDescription(picture), "12.50 sl/m \nNitrogen");
}

TEST_F(ReadoutDrawing, FullScaleDrawsItsOwnValueLikeTheMassFlow) {
  const ReadoutPicture picture = ShowFullScaleScr(form, record, measurer, kBox);
  ASSERT_EQ(picture.size(), 3u);
  ExpectPrinted(picture[0], "100.0", 177.5, 0, 18);
  ExpectPrinted(picture[1], "sl/m ", 1077.5, 120, 10);
  ExpectPrinted(picture[2], "Nitrogen", 477.5, 350, 10);
}

TEST_F(ReadoutDrawing, SetpointNamesItsSourceInSevenPoints) {
  const ReadoutPicture picture = ShowSetpointScr(form, record, measurer, kBox);
  ASSERT_EQ(picture.size(), 3u);
  ExpectPrinted(picture[0], "5.000", 177.5, 0, 18);
  ExpectPrinted(picture[1], "sl/m ", 1077.5, 120, 10);
  // "0-5 VDC" is 7 characters at 70 twips each.
  ExpectPrinted(picture[2], "0-5 VDC", (1755 - 490) / 2.0, 350, 7);
  EXPECT_EQ(AccessibleDescription(picture), "5.000 sl/m \n0-5 VDC");
}

TEST_F(ReadoutDrawing, ValveNameIsCentredBothWays) {
  record.valveIndex = 3;
  const ReadoutPicture picture = ShowValveScr(form, record, measurer, kBox);
  ASSERT_EQ(picture.size(), 1u);
  // "Purge" at 18 pt is 900 wide and 360 high, centred in both directions of the 675-twip-high
  // box.
  ExpectPrinted(picture[0], "Purge", (1755 - 900) / 2.0, (675 - 360) / 2.0, 18);
  EXPECT_EQ(AccessibleDescription(picture), "Purge");
}

TEST_F(ReadoutDrawing, OverWideValueStartsAtTheLeftEdge) {
  record.FlowText = "1234";
  form.SetText("CBoxUnitNames", "Std Liters/min");
  const ReadoutPicture picture = ShowMassFlowScr(form, record, measurer, {1000, 675});
  ASSERT_EQ(picture.size(), 3u);
  // 720 + 1500 = 2220 is wider than 1000, so the pair is not centred and starts at x = 0.
  ExpectPrinted(picture[0], "1234", 0, 0, 18);
  // The units follow the value and run past the right edge, where the box cuts them.
  ExpectPrinted(picture[1], "Std Liters/min ", 720, 120, 10);
  // The gas line is still centred on its own: (1000 - 800) / 2 = 100.
  ExpectPrinted(picture[2], "Nitrogen", 100, 350, 10);
}

TEST_F(ReadoutDrawing, ExactlyFittingPairStartsAtTheLeftEdge) {
  const ReadoutPicture picture = ShowMassFlowScr(form, record, measurer, {1400, 675});
  // 900 + 500 fills the 1400 width exactly, leaving 0 to split between the two sides.
  ExpectPrinted(picture[0], "12.50", 0, 0, 18);
  ExpectPrinted(picture[1], "sl/m ", 900, 120, 10);
}

TEST_F(ReadoutDrawing, OverWideGasNameIsCentredPastBothEdges) {
  form.SetList("CBoxGasNames", {"A very long gas mixture name"});
  record.InstrumentGasIndex = 1;
  const ReadoutPicture picture = ShowMassFlowScr(form, record, measurer, {1000, 675});
  // The gas line is not held at the left edge: 28 characters make 2800, giving x = -900.
  ExpectPrinted(picture[2], "A very long gas mixture name", (1000 - 2800) / 2.0, 350, 10);
}

TEST_F(ReadoutDrawing, UnitsFollowTheCurrentTextOfTheUnitBox) {
  // The record's unit index is 1 here, yet the units come from the box text.
  record.UnitIndex = 1;
  form.SetText("CBoxUnitNames", "sccm");
  ReadoutPicture picture = ShowMassFlowScr(form, record, measurer, kBox);
  EXPECT_EQ(picture[1].text, "sccm ");
  form.SetText("CBoxUnitNames", "");
  picture = ShowSetpointScr(form, record, measurer, kBox);
  EXPECT_EQ(picture[1].text, " ");
  // The value and one blank: 900 + 100 leave 755.
  EXPECT_DOUBLE_EQ(picture[0].x, 377.5);
}

TEST_F(ReadoutDrawing, GasNameFollowsTheInstrumentsGasNotThePick) {
  // GasIndex would name "Air"; the line follows InstrumentGasIndex instead.
  record.GasIndex = 1;
  record.InstrumentGasIndex = 2;
  EXPECT_EQ(ShowMassFlowScr(form, record, measurer, kBox)[2].text, "Argon");
  EXPECT_EQ(ShowFullScaleScr(form, record, measurer, kBox)[2].text, "Argon");
}

TEST_F(ReadoutDrawing, MissingListBoxesGiveEmptyLines) {
  const form::Form bare;
  // With no list boxes every name is empty: the value, a space, the units as a lone blank, a
  // newline, then an empty gas line.
  EXPECT_EQ(AccessibleDescription(ShowMassFlowScr(bare, record, measurer, kBox)), "12.50  \n");
  EXPECT_EQ(ShowValveScr(bare, record, measurer, kBox)[0].text, "");
}

// ---- Positions the lists cannot name: an empty line, centred.

enum class Readout { MassFlow, FullScale, Setpoint, Valve };

struct UnknownCase {
  Readout readout;
  int position;
};

std::ostream& operator<<(std::ostream& out, const UnknownCase& c) {
  // Indexed in the same order as the enumerators of Readout.
  constexpr const char* kNames[] = {"MassFlowScr", "FullScaleScr", "SetpointScr", "ValveScr"};
  return out << kNames[static_cast<int>(c.readout)] << " at " << c.position;
}

class UnknownPosition : public ReadoutDrawing, public testing::WithParamInterface<UnknownCase> {};

// An empty text measures 0 wide, so an empty line sits at half the box width.
TEST_P(UnknownPosition, DrawsAnEmptyCentredLine) {
  const UnknownCase& c = GetParam();
  ReadoutPicture picture;
  switch (c.readout) {
    case Readout::MassFlow:
      record.InstrumentGasIndex = c.position;
      picture = ShowMassFlowScr(form, record, measurer, kBox);
      break;
    case Readout::FullScale:
      record.InstrumentGasIndex = c.position;
      picture = ShowFullScaleScr(form, record, measurer, kBox);
      break;
    case Readout::Setpoint:
      record.SetpointSourceIndex = c.position;
      picture = ShowSetpointScr(form, record, measurer, kBox);
      break;
    case Readout::Valve:
      record.valveIndex = c.position;
      picture = ShowValveScr(form, record, measurer, kBox);
      ASSERT_EQ(picture.size(), 1u);
      // (675 - 360) / 2 = 157.5, the same height as a named valve.
      ExpectPrinted(picture[0], "", kBox.scaleWidth / 2, (675 - 360) / 2.0, 18);
      return;
  }
  ASSERT_EQ(picture.size(), 3u);
  EXPECT_EQ(picture[2].text, "");
  EXPECT_DOUBLE_EQ(picture[2].x, kBox.scaleWidth / 2);
  EXPECT_DOUBLE_EQ(picture[2].y, 350);
}

// Zero, one past the end of each list (4 for three gases or valves, 3 for two setpoint sources),
// negatives and the int extremes.
INSTANTIATE_TEST_SUITE_P(
    Positions, UnknownPosition,
    testing::Values(UnknownCase{Readout::MassFlow, 0}, UnknownCase{Readout::MassFlow, 4},
                    UnknownCase{Readout::MassFlow, INT_MIN}, UnknownCase{Readout::FullScale, -1},
                    UnknownCase{Readout::FullScale, INT_MAX}, UnknownCase{Readout::Setpoint, 0},
                    UnknownCase{Readout::Setpoint, 3}, UnknownCase{Readout::Valve, 0},
                    UnknownCase{Readout::Valve, 4}, UnknownCase{Readout::Valve, INT_MIN}));

TEST(EntryAtPosition, CountsFromOne) {
  form::Form form;
  form::BuildMeterDuderaMain(form);
  form.SetList("CBoxValveNames", {"Auto", "Closed"});
  EXPECT_EQ(EntryAtPosition(form, "CBoxValveNames", 1), "Auto");
  EXPECT_EQ(EntryAtPosition(form, "cboxvalvenames", 2), "Closed");
  // There are two entries, so position 3 is past the end and gives an empty string, as an unknown
  // box does.
  EXPECT_EQ(EntryAtPosition(form, "CBoxValveNames", 3), "");
  EXPECT_EQ(EntryAtPosition(form, "NoSuchBox", 1), "");
}

}  // namespace
}  // namespace vevedo::ui
