/*
 * Turns the instrument's latest reading and the form's current entries into the few positioned
 * texts a readout box prints. Each Show…Scr function picks a value, the units and a name, then
 * hands them to DrawValueReadout or DrawCentredName. These set a Printer's position and point size
 * before each print. The Printer advances its cursor by the measurer's width or height and appends
 * to a ReadoutPicture, which holds three prints. AccessibleDescription reads a finished picture
 * back as lines of text.
 */
#include "ui/core/readout_drawing.h"

#include <utility>

#include "form/control_names.h"

namespace vevedo::ui {
namespace {

// The box's drawing position: printing and staying on the line moves right by the text's width;
// ending the line goes back to the left edge, one line of the current font lower.
class Printer {
 public:
  Printer(ReadoutPicture& picture, const TextMeasurer& measurer)
      : picture_(picture), measurer_(measurer) {}

  double currentX = 0;
  double currentY = 0;
  double points = 0;

  // The position is taken before the cursor moves, so each text starts where the previous one left
  // off; an ending line drops by this text's own height at its own size, not the next one's.
  void Print(std::string text, bool endLine) {
    const double x = currentX;
    const double y = currentY;
    if (endLine) {
      currentX = 0;
      currentY += measurer_.TextHeight(text, points);
    } else {
      currentX += measurer_.TextWidth(text, points);
    }
    picture_.Add({std::move(text), x, y, points, endLine});
  }

 private:
  ReadoutPicture& picture_;
  const TextMeasurer& measurer_;
};

// A box that is not on the form gives an empty text, so the units print as a single blank.
std::string_view CurrentText(const form::Form& form, std::string_view name) {
  const form::Control* control = form.Find(name);
  return control == nullptr ? std::string_view() : std::string_view(control->text);
}

}  // namespace

void ReadoutPicture::Add(PrintedText text) {
  // A fourth print would be dropped; the draw functions here add no more than three.
  if (count_ < kCapacity) texts_[count_++] = std::move(text);
}

ReadoutPicture DrawValueReadout(std::string_view value, std::string_view units,
                                std::string_view thirdLine, double thirdLinePoints,
                                const TextMeasurer& measurer, BoxSize box) {
  std::string unitsText;
  unitsText.reserve(units.size() + 1);
  // The trailing blank counts in the pair's width as well as in the printed text.
  unitsText.append(units).push_back(' ');

  double w = measurer.TextWidth(value, kValuePoints) + measurer.TextWidth(unitsText, kUnitsPoints);
  // Clamping keeps the start from going negative: a 1500-wide box with a 1200-wide value and
  // 600-wide units gives w 1500 and x 0.
  if (w > box.scaleWidth) w = box.scaleWidth;

  ReadoutPicture picture;
  Printer printer(picture, measurer);
  // For a 2000-wide box and a 1400-wide pair, x is 300.
  printer.currentX = (box.scaleWidth - w) / 2;
  printer.points = kValuePoints;
  printer.Print(std::string(value), false);

  // The units keep the x the value left off at but take a fixed top instead of the value's top of
  // 0.
  printer.currentY = kUnitsTop;
  printer.points = kUnitsPoints;
  // Ending here sets y to kUnitsTop plus the units' 10 pt height, so the gap is added below the
  // units line, not below the value.
  printer.Print(std::move(unitsText), true);

  printer.currentY += kThirdLineGap;
  printer.points = thirdLinePoints;
  // The third line is centred on its own width at its own size, apart from the pair above.
  printer.currentX = (box.scaleWidth - measurer.TextWidth(thirdLine, thirdLinePoints)) / 2;
  printer.Print(std::string(thirdLine), true);
  return picture;
}

ReadoutPicture DrawCentredName(std::string_view name, const TextMeasurer& measurer, BoxSize box) {
  ReadoutPicture picture;
  Printer printer(picture, measurer);
  printer.points = kValvePoints;
  printer.currentX = (box.scaleWidth - measurer.TextWidth(name, kValvePoints)) / 2;
  // Vertical centring uses one line's height of the name.
  printer.currentY = (box.scaleHeight - measurer.TextHeight(name, kValvePoints)) / 2;
  printer.Print(std::string(name), true);
  return picture;
}

std::string_view EntryAtPosition(const form::Form& form, std::string_view listBox, int position) {
  if (form.Find(listBox) == nullptr) return {};
  // The 1-based position becomes a 0-based index; widening first keeps the subtraction from
  // overflowing int, and position 0 asks for index -1.
  const std::string* entry = form.ListEntry(listBox, static_cast<long long>(position) - 1);
  return entry == nullptr ? std::string_view() : std::string_view(*entry);
}

ReadoutPicture ShowMassFlowScr(const form::Form& form, const link::InstrumentRecord& record,
                               const TextMeasurer& measurer, BoxSize box) {
  return DrawValueReadout(
      record.FlowText, CurrentText(form, form::names::CBoxUnitNames),
      EntryAtPosition(form, form::names::CBoxGasNames, record.InstrumentGasIndex), kGasPoints,
      measurer, box);
}

ReadoutPicture ShowFullScaleScr(const form::Form& form, const link::InstrumentRecord& record,
                                const TextMeasurer& measurer, BoxSize box) {
  return DrawValueReadout(
      record.FullScaleText, CurrentText(form, form::names::CBoxUnitNames),
      EntryAtPosition(form, form::names::CBoxGasNames, record.InstrumentGasIndex), kGasPoints,
      measurer, box);
}

ReadoutPicture ShowSetpointScr(const form::Form& form, const link::InstrumentRecord& record,
                               const TextMeasurer& measurer, BoxSize box) {
  return DrawValueReadout(
      record.SetpointText, CurrentText(form, form::names::CBoxUnitNames),
      EntryAtPosition(form, form::names::CBoxSetpointNames, record.SetpointSourceIndex),
      kSetpointSourcePoints, measurer, box);
}

ReadoutPicture ShowValveScr(const form::Form& form, const link::InstrumentRecord& record,
                            const TextMeasurer& measurer, BoxSize box) {
  // The valve box shows only the valve's name, with no value or units.
  return DrawCentredName(EntryAtPosition(form, form::names::CBoxValveNames, record.valveIndex),
                         measurer, box);
}

std::string AccessibleDescription(const ReadoutPicture& picture) {
  std::string description;
  bool lineStart = true;
  for (const PrintedText& printed : picture) {
    if (!lineStart) description.push_back(' ');
    description.append(printed.text);
    lineStart = printed.endsLine;
    // A line feed goes only between lines: "12.50" (not ending), "sl/m " (ending), "Nitrogen"
    // (ending) gives "12.50 sl/m \nNitrogen", with nothing after the last print.
    if (lineStart && &printed != picture.end() - 1) description.push_back('\n');
  }
  return description;
}

}  // namespace vevedo::ui
