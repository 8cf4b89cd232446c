#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "form/form.h"
#include "link/instrument_record.h"

namespace vevedo::ui {

// Measures a text in a readout box's own face, not bold, in twips.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual double TextWidth(std::string_view text, double points) const = 0;
  // The height of the text's printed line; an empty text is still one line high.
  virtual double TextHeight(std::string_view text, double points) const = 0;
};

// A readout box's drawing area (ScaleWidth, ScaleHeight), in twips.
struct BoxSize {
  double scaleWidth = 0;
  double scaleHeight = 0;
};

// One print into the box: the text's top-left corner in twips and its size in points. A text
// that does not end its line is followed on the same line by the next one.
struct PrintedText {
  std::string text;
  double x = 0;
  double y = 0;
  double points = 0;
  bool endsLine = false;
};

// What one redraw prints into the cleared box, in printing order (three prints at most).
class ReadoutPicture {
 public:
  static constexpr std::size_t kCapacity = 3;

  void Add(PrintedText text);
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const PrintedText& operator[](std::size_t i) const { return texts_[i]; }
  const PrintedText* begin() const { return texts_.data(); }
  const PrintedText* end() const { return texts_.data() + count_; }

 private:
  std::array<PrintedText, kCapacity> texts_;
  std::size_t count_ = 0;
};

inline constexpr double kValuePoints = 18;
inline constexpr double kUnitsPoints = 10;
inline constexpr double kGasPoints = 10;
inline constexpr double kSetpointSourcePoints = 7;
inline constexpr double kValvePoints = 18;
// The units stand this far below the top of the value beside them.
inline constexpr double kUnitsTop = 120;
// The gap between the value line and the third line.
inline constexpr double kThirdLineGap = 30;

// A value in 18 pt with the units (and one blank) in 10 pt beside it, centred as a pair, or
// starting at the left edge when the pair is wider than the box; below it `thirdLine` centred.
ReadoutPicture DrawValueReadout(std::string_view value, std::string_view units,
                                std::string_view thirdLine, double thirdLinePoints,
                                const TextMeasurer& measurer, BoxSize box);

// One name in 18 pt, centred both ways.
ReadoutPicture DrawCentredName(std::string_view name, const TextMeasurer& measurer, BoxSize box);

// The entry at a 1-based position of a list box; empty when the position is unknown (0), outside
// the list, or the box does not exist.
std::string_view EntryAtPosition(const form::Form& form, std::string_view listBox, int position);

// The four redraws of the main window's readout boxes. The units are whatever CBoxUnitNames shows
// now; the gas named is the one the instrument last reported (InstrumentGasIndex).
ReadoutPicture ShowMassFlowScr(const form::Form& form, const link::InstrumentRecord& record,
                               const TextMeasurer& measurer, BoxSize box);
ReadoutPicture ShowFullScaleScr(const form::Form& form, const link::InstrumentRecord& record,
                                const TextMeasurer& measurer, BoxSize box);
ReadoutPicture ShowSetpointScr(const form::Form& form, const link::InstrumentRecord& record,
                               const TextMeasurer& measurer, BoxSize box);
ReadoutPicture ShowValveScr(const form::Form& form, const link::InstrumentRecord& record,
                            const TextMeasurer& measurer, BoxSize box);

// The picture as a screen reader should hear it: the prints of a line joined by a blank, the
// lines by a line feed ("12.50 sl/m \nNitrogen").
std::string AccessibleDescription(const ReadoutPicture& picture);

}  // namespace vevedo::ui
