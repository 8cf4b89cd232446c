/*
 * Tests a numeric edit field that drives a text box. The field clamps values to optional bounds
 * and shows them with a digit pattern. Arrow keys step the value by the place value at the caret,
 * and typed "1" keys are read back from the text. A VariantNumber keeps a whole or double kind
 * through arithmetic and comparison. Most tests follow one order: attach the box with LetNumBox,
 * set the bounds, value and pattern, place the box caret, then call Click so the field records
 * that caret before Key_Down acts on it.
 */
#include "layout/numeric_text_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "layout/text_box.h"

namespace vevedo::layout {

// Lets GoogleTest show a variant number with its kind.
void PrintTo(const VariantNumber& number, std::ostream* os) {
  // Empty numbers print as "empty", and others print their kind before the value. Failure messages
  // then show the difference between whole 50 and double 50, which compare unequal.
  if (number.IsEmpty()) {
    *os << "empty";
  } else {
    *os << (number.IsWhole() ? "whole " : "double ") << number.ToDouble();
  }
}

namespace {

// An edit control in memory, behaving as a real one does: the caret stays inside the text and
// typing over a selection leaves the caret after what was typed.
class MemoryTextBox : public TextBox {
 public:
  // A maxLength of 0 is kept as given. The field's Right key then sends the caret to 0 rather than
  // one place on.
  explicit MemoryTextBox(int maxLength = 0) : maxLength_(maxLength) {}

  std::string Text() const override { return text_; }
  // Setting text collapses the selection to the start. Any caret seen after the field reshows a
  // value was therefore placed by the field itself.
  void SetText(const std::string& text) override {
    text_ = text;
    selStart_ = 0;
    selLength_ = 0;
  }
  int SelStart() const override { return selStart_; }
  // The caret is clamped to 0..Length and the selection is emptied. On "5.3", asking for 1500
  // gives 3.
  void SetSelStart(int position) override {
    selStart_ = std::clamp(position, 0, Length());
    selLength_ = 0;
  }
  void SetSelLength(int length) override {
    // The selection length is clamped so that it never runs past the end of the text.
    selLength_ = std::clamp(length, 0, Length() - selStart_);
  }
  void SetSelText(const std::string& text) override {
    // With an empty selection this inserts. The caret ends after the new text, so typing "1" at
    // caret 0 of "49.5" with length 1 gives "19.5", caret 1.
    text_.replace(static_cast<std::size_t>(selStart_), static_cast<std::size_t>(selLength_), text);
    selStart_ += static_cast<int>(text.size());
    selLength_ = 0;
  }
  int MaxLength() const override { return maxLength_; }
  // Each refresh is counted and its caret recorded. Tests use this to check that each key
  // refreshes once, and where the caret was at that moment.
  void Refresh() override {
    ++refreshes;
    caretAtRefresh = selStart_;
  }

  int refreshes = 0;
  // A value of -1 means Refresh was never called.
  int caretAtRefresh = -1;

 private:
  int Length() const { return static_cast<int>(text_.size()); }

  std::string text_;
  int selStart_ = 0;
  int selLength_ = 0;
  int maxLength_;
};

// Same kind, and the same value (doubles within rounding of the decimal steps).
testing::AssertionResult SameNumber(const VariantNumber& actual, const VariantNumber& expected) {
  // The kinds must match on all three flags, so whole 7 and double 7.0 differ here.
  const bool sameKind = actual.IsEmpty() == expected.IsEmpty() &&
                        actual.IsWhole() == expected.IsWhole() &&
                        actual.IsDouble() == expected.IsDouble();
  const double a = actual.ToDouble();
  const double e = expected.ToDouble();
  // Doubles may differ by a relative 1e-9 (floored at an absolute 1e-9 near zero), so 5.25 + 0.1
  // matches 5.35. Whole and empty values must be exactly equal.
  const bool sameValue = expected.IsDouble()
                             ? std::fabs(a - e) <= 1e-9 * std::max(1.0, std::fabs(e))
                             : actual == expected;
  if (sameKind && sameValue) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "got " << testing::PrintToString(actual) << ", expected "
                                     << testing::PrintToString(expected);
}

// Key codes are taken from the field class, so the cases never depend on their numeric values.
constexpr std::int16_t kUp = NumericTextBox::kKeyUp;
constexpr std::int16_t kDown = NumericTextBox::kKeyDown;
constexpr std::int16_t kLeft = NumericTextBox::kKeyLeft;
constexpr std::int16_t kRight = NumericTextBox::kKeyRight;
constexpr std::int16_t kOne = NumericTextBox::kKeyOne;

// ---------------------------------------------------------------------------------------------
// Key_Down: the field starts with a value shown unclamped with the pattern, the operator clicks
// at a caret position and presses one key.

struct KeyCase {
  std::string name;
  std::optional<VariantNumber> min;  // nullopt: never set
  std::optional<VariantNumber> max;
  VariantNumber start;
  std::string pattern;
  // This is passed to the box and limits how far Right can move the caret.
  int maxLength;
  // The box caret is set before Click, and Click copies it into the field.
  int caret;
  std::int16_t key;
  // This is Key_Down's expected return: 0 when the key is consumed, or the key itself when it is
  // passed on.
  std::int16_t result;
  VariantNumber value;
  std::string text;
  // This is the box caret after the key, which the box keeps inside the reshown text.
  int caretAfter;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class NumericTextBoxKeyDown : public testing::TestWithParam<KeyCase> {};

// SetValue stores the start value without clamping. LetNumericFormat then shows it with the
// pattern, still unclamped, so the case starts from exactly the text it describes.
TEST_P(NumericTextBoxKeyDown, StepsClampsAndReshows) {
  const KeyCase& c = GetParam();
  MemoryTextBox box(c.maxLength);
  NumericTextBox field;
  field.LetNumBox(box);
  if (c.min) field.LetNumericMin(*c.min);
  if (c.max) field.LetNumericMax(*c.max);
  field.SetValue(c.start);
  field.LetNumericFormat(c.pattern);
  box.SetSelStart(c.caret);
  // If the box clamped the caret, the case would step from a different place, so the test stops
  // here instead of reporting misleading failures.
  ASSERT_EQ(box.SelStart(), c.caret) << "the case's caret lies outside the shown text";
  field.Click();

  // The key is held in a const local so that the check after the call confirms the caller's key
  // code is unchanged.
  const std::int16_t key = c.key;
  EXPECT_EQ(field.Key_Down(key), c.result);
  EXPECT_EQ(key, c.key);
  EXPECT_TRUE(SameNumber(field.value(), c.value));
  EXPECT_EQ(box.Text(), c.text);
  EXPECT_EQ(box.SelStart(), c.caretAfter);
  // Every key, whether consumed or passed on, refreshes the box exactly once.
  EXPECT_EQ(box.refreshes, 1);
}

// These bounds are whole, and a clamped value takes the bound's kind. Holding 59.5 at k50
// therefore gives whole 50, shown "50.0".
const VariantNumber k0 = 0;
const VariantNumber k50 = 50;
const VariantNumber kMinus1000 = -1000;
const VariantNumber k1000 = 1000;
const VariantNumber k100 = 100;
const auto kNone = std::nullopt;

// The fields run name, min, max, start, pattern, maxLength, caret, key, result, value, text,
// caretAfter. For example, in OneOverPointIsClamped typing "1" over the point of "49.5" gives
// "4915". That is held at 100 and shown "100.0", and the box caret is 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumericTextBoxKeyDown,
    testing::Values(
        // Bounds never set count as 0 on both sides.
        KeyCase{"NeverSetBoundsUpEndsAtZero", kNone, kNone, 7.5, "0.0", 0, 1, kUp, 0, 0, "0.0", 1},
        KeyCase{"NeverSetBoundsDownEndsAtZero", kNone, kNone, -3, "0.0", 0, 1, kDown, 0, 0, "0.0",
                1},
        KeyCase{"NeverSetBoundsTypedOneEndsAtZero", kNone, kNone, 0, "0.0", 0, 0, kOne, kOne, 0,
                "0.0", 1},
        // 49.5 + 10 = 59.5 is held at the maximum, taking the bound's whole kind.
        KeyCase{"UpPastMaximumStopsAtMaximum", k0, k50, 49.5, "0.0", 0, 1, kUp, 0, 50, "50.0", 1},
        KeyCase{"DownAtMinimumStaysAtMinimum", k0, k50, 0, "0.0", 0, 1, kDown, 0, 0, "0.0", 1},
        // The maximum is applied first, so the minimum has the last word.
        KeyCase{"MinimumAboveMaximumKeyEndsAtMinimum", 10, 5, 7, "0.0", 0, 1, kUp, 0, 10, "10.0",
                1},
        // Place value of the digit left of the caret in "5.25".
        KeyCase{"Caret0Of5Point25StepsTen", kMinus1000, k1000, 5.25, "0.00", 0, 0, kUp, 0, 15.25,
                "15.25", 0},
        KeyCase{"Caret1Of5Point25StepsOne", kMinus1000, k1000, 5.25, "0.00", 0, 1, kUp, 0, 6.25,
                "6.25", 1},
        KeyCase{"Caret2Of5Point25StepsOne", kMinus1000, k1000, 5.25, "0.00", 0, 2, kUp, 0, 6.25,
                "6.25", 2},
        KeyCase{"Caret3Of5Point25StepsTenth", kMinus1000, k1000, 5.25, "0.00", 0, 3, kUp, 0, 5.35,
                "5.35", 3},
        KeyCase{"Caret4Of5Point25StepsHundredth", kMinus1000, k1000, 5.25, "0.00", 0, 4, kUp, 0,
                5.26, "5.26", 4},
        KeyCase{"Caret4Of5Point25DownStepsHundredth", kMinus1000, k1000, 5.25, "0.00", 0, 4, kDown,
                0, 5.24, "5.24", 4},
        KeyCase{"DownBelowZeroShowsSign", kMinus1000, k1000, 5.25, "0.00", 0, 0, kDown, 0, -4.75,
                "-4.75", 0},
        // Without a point the places count back from the end; whole steps keep a whole value whole.
        KeyCase{"Caret3Of123StepsOne", k0, k1000, 123, "0", 0, 3, kUp, 0, 124, "124", 3},
        KeyCase{"Caret2Of123StepsOne", k0, k1000, 123, "0", 0, 2, kUp, 0, 124, "124", 2},
        KeyCase{"Caret1Of123StepsTen", k0, k1000, 123, "0", 0, 1, kUp, 0, 133, "133", 1},
        KeyCase{"Caret0Of123StepsHundred", k0, k1000, 123, "0", 0, 0, kDown, 0, 23, "23", 0},
        // Caret keys.
        KeyCase{"LeftAtZeroStaysAtZero", k0, k50, 49.5, "0.0", 0, 0, kLeft, 0, 49.5, "49.5", 0},
        KeyCase{"LeftMovesOneBack", k0, k50, 49.5, "0.0", 0, 3, kLeft, 0, 49.5, "49.5", 2},
        KeyCase{"RightWithMaxLengthZeroGoesToZero", k0, k50, 49.5, "0.0", 0, 2, kRight, 0, 49.5,
                "49.5", 0},
        KeyCase{"RightMovesOneOn", k0, k50, 49.5, "0.0", 10, 2, kRight, 0, 49.5, "49.5", 3},
        KeyCase{"RightStopsAtMaxLength", k0, k50, 49.5, "0.0", 4, 4, kRight, 0, 49.5, "49.5", 4},
        // The "1" key types over the character at the caret and the value is read back.
        KeyCase{"OneReplacesDigitAtCaret", k0, k100, 49.5, "0.0", 0, 0, kOne, kOne, 19.5, "19.5",
                1},
        // The field's caret moves to 5; the box keeps its own inside the reshown text.
        KeyCase{"OneAtEndAppendsAndRounds", k0, k100, 49.5, "0.0", 0, 4, kOne, kOne, 49.51, "49.5",
                4},
        KeyCase{"OneOverPointIsClamped", k0, k100, 49.5, "0.0", 0, 2, kOne, kOne, 100, "100.0", 3},
        KeyCase{"OneOnWholeValueReadsDouble", k0, k1000, 23, "0", 0, 0, kOne, kOne, 13.0, "13", 1},
        // Every other key is consumed and the value re-shown clamped.
        KeyCase{"LetterShowsValueClampedToMaximum", k0, k50, 99, "0.0", 0, 1, 65, 0, 50, "50.0", 1},
        KeyCase{"EnterShowsValueClampedToMinimum", k0, k50, -5, "0.0", 0, 1, 13, 0, 0, "0.0", 1},
        KeyCase{"DigitOtherThanOneIsConsumed", k0, k50, 49.5, "0.0", 0, 0, 50, 0, 49.5, "49.5", 0}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// One place past the end of the text the step is a tenth: the caret is moved there with Right,
// which the box itself cannot show.
TEST(NumericTextBoxSteps, DividedStepTurnsWholeValueIntoDouble) {
  MemoryTextBox box(10);
  NumericTextBox field;
  field.LetNumBox(box);
  field.LetNumericMin(0);
  field.LetNumericMax(1000);
  field.LetNumericFormat("0");
  // LetValue clamps 123 into 0..1000 and shows "123" under the "0" pattern.
  field.LetValue(123);
  box.SetSelStart(3);
  field.Click();
  // The box clamps its own caret to 3. A MaxLength of 10 lets the field's caret move to 4, one
  // place past the last digit.
  field.Key_Down(kRight);  // caret 4: one place past the end of "123"
  // A step of one tenth divides the whole step, so the value becomes double 123.1. The "0" pattern
  // still shows "123".
  field.Key_Down(kUp);
  EXPECT_TRUE(SameNumber(field.value(), 123.1));
  EXPECT_EQ(box.Text(), "123");
}

TEST(NumericTextBoxSteps, KeyDownStepsFromClickedCaretNotBoxCaret) {
  MemoryTextBox box;
  NumericTextBox field;
  field.LetNumBox(box);
  field.LetNumericMin(0);
  field.LetNumericMax(100);
  field.LetValue(5.25);  // "5.3"
  box.SetSelStart(0);
  field.Click();
  box.SetSelStart(3);  // the box moved its caret without a click reaching the field
  // The field steps from the caret recorded at Click, 0 of "5.3", so the step is ten: 5.25 + 10 =
  // 15.25.
  EXPECT_EQ(field.Key_Down(kUp), 0);
  // The box caret was already reset to 0 when Refresh ran, so the field restores its caret before
  // refreshing.
  EXPECT_EQ(box.caretAtRefresh, 0);
  EXPECT_TRUE(SameNumber(field.value(), 15.25));
  EXPECT_EQ(box.SelStart(), 0);
}

TEST(NumericTextBoxSteps, LeftAtZeroDoesNotShiftTheStep) {
  MemoryTextBox box;
  NumericTextBox field;
  field.LetNumBox(box);
  field.LetNumericMin(0);
  field.LetNumericMax(1000);
  field.LetValue(49.5);
  // At caret 0, Left leaves the caret at 0, so this second Left changes nothing.
  field.Key_Down(kLeft);
  field.Key_Down(kLeft);
  field.Key_Down(kUp);  // caret 0 of "49.5" is one place left of the tens
  EXPECT_TRUE(SameNumber(field.value(), 149.5));
}

TEST(NumericTextBoxSteps, RepeatedKeysWalkCaretAndValue) {
  // A MaxLength of 8 leaves room for the four Right presses below.
  MemoryTextBox box(8);
  NumericTextBox field;
  field.LetNumBox(box);
  field.LetNumericMin(0);
  field.LetNumericMax(50);
  field.LetValue(49.5);
  // From caret 0 two steps right reach the units digit: 49.5 + 1 = 50.5, held at 50.
  for (const std::int16_t key : {kRight, kRight, kUp}) field.Key_Down(key);
  // The held value is whole 50, shown with the pattern. The caret stays after the units digit.
  EXPECT_EQ(box.Text(), "50.0");
  EXPECT_EQ(box.SelStart(), 2);
  // Two more steps right put the caret after the tenths digit; then three steps down.
  for (const std::int16_t key : {kRight, kRight, kDown, kDown, kDown}) field.Key_Down(key);
  // Caret 4 follows the tenths digit, so each Down subtracts 0.1: 50 → 49.9 → 49.8 → 49.7, now a
  // double.
  EXPECT_EQ(box.Text(), "49.7");
  EXPECT_TRUE(SameNumber(field.value(), 49.7));
}

TEST(NumericTextBoxSteps, WholeOverflowCarriesOnAsDouble) {
  MemoryTextBox box;
  NumericTextBox field;
  field.LetNumBox(box);
  field.LetNumericMin(0);
  field.LetNumericMax(1e10);
  field.LetNumericFormat("0");
  // The largest 32-bit whole value sits well inside the 1e10 maximum, so it is shown unchanged.
  field.LetValue(std::numeric_limits<std::int32_t>::max());
  ASSERT_EQ(box.Text(), "2147483647");
  // Caret 10 follows the last digit, so Up steps by one.
  box.SetSelStart(10);
  field.Click();
  field.Key_Down(kUp);
  // Adding one overflows the whole kind, so the sum continues as double 2147483648 rather than
  // wrapping.
  EXPECT_TRUE(SameNumber(field.value(), 2147483648.0));
  EXPECT_EQ(box.Text(), "2147483648");
}

// ---------------------------------------------------------------------------------------------
// value (let): clamps to the minimum, then the maximum, and shows the result.

struct AssignCase {
  std::string name;
  std::optional<VariantNumber> min;
  std::optional<VariantNumber> max;
  std::string pattern;
  VariantNumber given;
  VariantNumber value;
  std::string text;
};

void PrintTo(const AssignCase& c, std::ostream* os) { *os << c.name; }

class NumericTextBoxValueLet : public testing::TestWithParam<AssignCase> {};

// LetValue applies the minimum, then the maximum, and writes the result. The field's Text reads
// the same string back from the box.
TEST_P(NumericTextBoxValueLet, ClampsMinimumThenMaximumAndShows) {
  const AssignCase& c = GetParam();
  MemoryTextBox box;
  NumericTextBox field;
  field.LetNumBox(box);
  if (c.min) field.LetNumericMin(*c.min);
  if (c.max) field.LetNumericMax(*c.max);
  field.LetNumericFormat(c.pattern);
  field.LetValue(c.given);
  EXPECT_TRUE(SameNumber(field.value(), c.value));
  EXPECT_EQ(box.Text(), c.text);
  EXPECT_EQ(field.Text(), c.text);
}

// The value keeps its unrounded amount, and only the text is rounded. For example, 12.25 stays
// 12.25 but shows "12.3", and -2.25 shows "-2.3". A whole number past the 32-bit range is held as
// double 5e9.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumericTextBoxValueLet,
    testing::Values(
        AssignCase{"NeverSetBoundsGiveZero", kNone, kNone, "0.0", 7.5, 0, "0.0"},
        AssignCase{"NeverSetBoundsLiftNegativeToZero", kNone, kNone, "0.0", -7, 0, "0.0"},
        AssignCase{"WithinBoundsKeptAndRoundedHalfUp", k0, k50, "0.0", 12.25, 12.25, "12.3"},
        AssignCase{"NegativeHalfRoundsAwayFromZero", -100, k100, "0.0", -2.25, -2.25, "-2.3"},
        AssignCase{"WholeStaysWhole", k0, k50, "0.0", 7, 7, "7.0"},
        AssignCase{"AboveMaximumTakesMaximum", k0, k50, "0.0", 75, 50, "50.0"},
        AssignCase{"BelowMinimumTakesMinimum", 10, k50, "0.0", 3.5, 10, "10.0"},
        AssignCase{"DoubleBoundKeepsItsKind", k0, 49.9, "0.0", 60, 49.9, "49.9"},
        // The minimum is applied first, so the maximum has the last word.
        AssignCase{"MinimumAboveMaximumEndsAtMaximum", 10, 5, "0.0", 7, 5, "5.0"},
        AssignCase{"WideWholeNumberKeptAsDouble", k0, 1e10, "0", 5'000'000'000LL, 5e9,
                   "5000000000"}),
    [](const testing::TestParamInfo<AssignCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// Format patterns.

struct FormatCase {
  std::string name;
  std::string pattern;
  VariantNumber number;
  std::string text;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class NumericFormatPattern : public testing::TestWithParam<FormatCase> {};

TEST_P(NumericFormatPattern, ShowsNumber) {
  const FormatCase& c = GetParam();
  // FormatNumber works without any field or box.
  EXPECT_EQ(FormatNumber(c.number, c.pattern), c.text);
}

// Each "0" is a digit that is always shown. A "#" after the point is dropped when it would end in
// zero, and the point goes if no decimals remain. Rounding is half away from zero, and a result
// that rounds to zero carries no sign. Other characters are ignored, and infinity or NaN give
// empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumericFormatPattern,
    testing::Values(
        FormatCase{"OneDecimal", "0.0", 49.5, "49.5"},
        FormatCase{"OneDecimalPadsWhole", "0.0", 50, "50.0"},
        FormatCase{"LeadingZerosPadIntegerPart", "000", 7, "007"},
        FormatCase{"LeadingZerosNeverCutDigits", "00", 1234, "1234"},
        FormatCase{"TwoDecimalsPad", "0.00", 1, "1.00"},
        FormatCase{"NoPointRoundsHalfAwayFromZero", "0", 2.5, "3"},
        FormatCase{"NegativeHalfAwayFromZero", "0", -2.5, "-3"},
        FormatCase{"RoundsOnDecimalReading", "0.0", 0.05, "0.1"},
        FormatCase{"CarryThroughNines", "0.0", 9.96, "10.0"},
        FormatCase{"NegativeRoundingToZeroHasNoSign", "0.0", -0.04, "0.0"},
        FormatCase{"EmptyShowsZero", "0.0", VariantNumber{}, "0.0"},
        FormatCase{"OptionalDecimalKept", "0.0#", 5.25, "5.25"},
        FormatCase{"OptionalDecimalDroppedWhenZero", "0.0#", 5.2, "5.2"},
        FormatCase{"MandatoryDecimalKeptBesideOptional", "0.0#", 5, "5.0"},
        FormatCase{"OnlyOptionalDecimalsDropPoint", "0.##", 5, "5"},
        FormatCase{"OptionalDecimalsRound", "0.##", 5.125, "5.13"},
        FormatCase{"HashBeforePointAddsNothing", "#0.0", 3.25, "3.3"},
        FormatCase{"HashOnlyStillShowsOneDigit", "#.00", 0.5, "0.50"},
        FormatCase{"EmptyPatternRoundsToWhole", "", 3.7, "4"},
        FormatCase{"LiteralsIgnored", "0.0 %", 3.7, "3.7"},
        FormatCase{"InfinityShowsNothing", "0.0", std::numeric_limits<double>::infinity(), ""},
        FormatCase{"NotANumberShowsNothing", "0.0", std::numeric_limits<double>::quiet_NaN(), ""}),
    [](const testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// Variant numbers keep the kind they were given.

struct ArithmeticCase {
  std::string name;
  // The arithmetic is wrapped in a function so that it runs inside each test rather than when the
  // cases are built.
  std::function<VariantNumber()> compute;
  VariantNumber expected;
};

void PrintTo(const ArithmeticCase& c, std::ostream* os) { *os << c.name; }

class VariantNumberArithmetic : public testing::TestWithParam<ArithmeticCase> {};

TEST_P(VariantNumberArithmetic, KeepsKind) {
  EXPECT_TRUE(SameNumber(GetParam().compute(), GetParam().expected));
}

// Whole arithmetic stays whole until a result leaves the 32-bit range or a division is made;
// either gives a double. Empty acts as whole zero in a sum.
INSTANTIATE_TEST_SUITE_P(
    Cases, VariantNumberArithmetic,
    testing::Values(
        ArithmeticCase{"WholePlusWholeIsWhole", [] { return VariantNumber(49) + 10; }, 59},
        ArithmeticCase{"WholePlusDoubleIsDouble", [] { return VariantNumber(49) + 0.5; }, 49.5},
        ArithmeticCase{"EmptyPlusWholeIsWhole", [] { return VariantNumber{} + 1; }, 1},
        ArithmeticCase{"WholeTimesTenIsWhole", [] { return VariantNumber(100) * 10; }, 1000},
        ArithmeticCase{"WholeDividedIsDouble", [] { return VariantNumber(10) / 10; }, 1.0},
        ArithmeticCase{"WholeOverflowIsDouble", [] { return VariantNumber(1'000'000'000) * 10; },
                       1e10},
        ArithmeticCase{"WholeUnderflowIsDouble",
                       [] { return VariantNumber(std::numeric_limits<std::int32_t>::min()) - 1; },
                       -2147483649.0}),
    [](const testing::TestParamInfo<ArithmeticCase>& info) { return info.param.name; });

TEST(VariantNumber, EmptyComparesAsZero) {
  // Less treats empty as zero: -1 is below it, it is below 0.5, and it is not below 0.
  EXPECT_TRUE(VariantNumber(-1).Less(VariantNumber{}));
  EXPECT_TRUE(VariantNumber{}.Less(0.5));
  EXPECT_FALSE(VariantNumber{}.Less(0));
  EXPECT_FALSE(VariantNumber(0).Less(VariantNumber{}));
}

TEST(VariantNumber, EqualityNeedsSameKind) {
  EXPECT_EQ(VariantNumber(50), VariantNumber(50));
  // Equality also compares kinds: whole 50 differs from double 50, and whole 0 differs from empty,
  // even though Less treats them alike.
  EXPECT_NE(VariantNumber(50), VariantNumber(50.0));
  EXPECT_NE(VariantNumber(0), VariantNumber{});
}

// ---------------------------------------------------------------------------------------------
// The other properties and events.

class NumericTextBoxProperties : public testing::Test {
 protected:
  void SetUp() override {
    // The box is attached first, so the later LetValue shows "20.0" in it.
    field.LetNumBox(box);
    field.LetNumericMin(0);
    field.LetNumericMax(50);
    field.LetValue(20);
  }

  MemoryTextBox box{8};
  NumericTextBox field;
};

TEST_F(NumericTextBoxProperties, StartsAtWholeZeroWithDefaultPatternAndNoBounds) {
  // A field never given a box or bounds holds whole 0 with the "0.0" pattern and empty bounds.
  const NumericTextBox fresh;
  EXPECT_EQ(fresh.value(), VariantNumber(0));
  EXPECT_EQ(fresh.NumericFormat(), "0.0");
  EXPECT_TRUE(fresh.NumericMax().IsEmpty());
  EXPECT_TRUE(fresh.NumericMin().IsEmpty());
  EXPECT_EQ(fresh.NumBox(), nullptr);
}

TEST_F(NumericTextBoxProperties, NumBoxIsTheAttachedBox) { EXPECT_EQ(field.NumBox(), &box); }

TEST_F(NumericTextBoxProperties, ValueSetNeitherClampsNorShows) {
  // SetValue stores 99 past the maximum of 50 and leaves the shown "20.0" untouched.
  field.SetValue(99);
  EXPECT_EQ(field.value(), VariantNumber(99));
  EXPECT_EQ(box.Text(), "20.0");
}

TEST_F(NumericTextBoxProperties, FormatLetReshowsWithoutClamping) {
  field.SetValue(99);
  // The new pattern reshows the stored 99 unclamped, as "99.00".
  field.LetNumericFormat("0.00");
  EXPECT_EQ(field.NumericFormat(), "0.00");
  EXPECT_EQ(box.Text(), "99.00");
  EXPECT_EQ(field.value(), VariantNumber(99));
}

TEST_F(NumericTextBoxProperties, BoundsStoreWithoutTouchingValueOrText) {
  // Bound setters only store their values, even when the minimum ends up above the maximum.
  // Clamping waits for the next LetValue or key.
  field.LetNumericMax(10);
  field.SetNumericMin(15.5);
  EXPECT_EQ(field.NumericMax(), VariantNumber(10));
  EXPECT_EQ(field.NumericMin(), VariantNumber(15.5));
  EXPECT_EQ(field.value(), VariantNumber(20));
  EXPECT_EQ(box.Text(), "20.0");
  field.SetNumericMax(VariantNumber{});
  field.LetNumericMin(-3);
  EXPECT_TRUE(field.NumericMax().IsEmpty());
  EXPECT_EQ(field.NumericMin(), VariantNumber(-3));
}

TEST_F(NumericTextBoxProperties, TextLetLeavesValue) {
  // LetText writes the box text directly and never parses it into the value.
  field.LetText("abc");
  EXPECT_EQ(field.Text(), "abc");
  EXPECT_EQ(box.Text(), "abc");
  EXPECT_EQ(field.value(), VariantNumber(20));
}

TEST_F(NumericTextBoxProperties, KeyPressGivesEmptyAndKeepsCode) {
  const std::int16_t code = 'x';
  // Key_Press returns an empty number and leaves the text and value as they were.
  EXPECT_TRUE(field.Key_Press(code).IsEmpty());
  EXPECT_EQ(code, 'x');
  EXPECT_EQ(box.Text(), "20.0");
  EXPECT_EQ(field.value(), VariantNumber(20));
}

TEST_F(NumericTextBoxProperties, TypedOneOverLetterTextReadsLeadingNumber) {
  field.LetText("x5");
  box.SetSelStart(0);
  field.Click();
  // Typing "1" over "x" gives "15". That reads as double 15.0, within 0..50, and is shown "15.0".
  EXPECT_EQ(field.Key_Down(kOne), kOne);
  EXPECT_TRUE(SameNumber(field.value(), 15.0));
  EXPECT_EQ(box.Text(), "15.0");
}

// ---------------------------------------------------------------------------------------------
// Bad input never crashes or hangs.

TEST(NumericTextBoxRobustness, WithoutBoxKeysPassThroughAndValueIsKept) {
  // Without a box the keys are passed back unchanged. LetValue still clamps 70 to 50, while text
  // reads as empty and pattern changes show nothing.
  NumericTextBox field;
  field.LetNumericMax(50);
  field.Click();
  EXPECT_EQ(field.Key_Down(kUp), kUp);
  EXPECT_EQ(field.Key_Down(65), 65);
  field.LetValue(70);
  field.LetText("abc");
  field.LetNumericFormat("0.00");
  EXPECT_EQ(field.value(), VariantNumber(50));
  EXPECT_EQ(field.Text(), "");
}

TEST(NumericTextBoxRobustness, LongTextStepRunsToInfinityAndIsHeldAtMaximum) {
  MemoryTextBox box;
  NumericTextBox field;
  field.LetNumBox(box);
  field.LetNumericMin(0);
  field.LetNumericMax(1000);
  field.LetText(std::string(5000, '9'));
  // Caret 0 of 5000 nines asks for a step of ten to the 5000th power. That overflows to infinity,
  // which the maximum then holds at whole 1000.
  field.Click();  // caret 0: 5000 places left of the end
  EXPECT_EQ(field.Key_Down(kUp), 0);
  EXPECT_EQ(field.value(), VariantNumber(1000));
  EXPECT_EQ(box.Text(), "1000.0");
}

TEST(NumericTextBoxRobustness, CaretFarPastTextStepsByNothing) {
  MemoryTextBox box(2000);
  NumericTextBox field;
  field.LetNumBox(box);
  field.LetNumericMin(0);
  field.LetNumericMax(50);
  field.LetValue(5.25);
  // MaxLength 2000 lets the field's caret run 1500 places past "5.3". The step divided down that
  // far adds nothing to 5.25.
  for (int i = 0; i < 1500; ++i) field.Key_Down(kRight);
  EXPECT_EQ(field.Key_Down(kUp), 0);
  EXPECT_EQ(field.value(), VariantNumber(5.25));
  EXPECT_EQ(box.Text(), "5.3");
  EXPECT_EQ(box.SelStart(), 3);  // the box keeps its caret inside the text
}

TEST(NumericTextBoxRobustness, NonFiniteValuesShowEmptyText) {
  MemoryTextBox box;
  NumericTextBox field;
  field.LetNumBox(box);
  field.LetNumericMin(-std::numeric_limits<double>::infinity());
  field.LetNumericMax(std::numeric_limits<double>::infinity());
  // Infinite bounds let infinity through unclamped, and non-finite values show as empty text.
  field.LetValue(std::numeric_limits<double>::infinity());
  EXPECT_EQ(box.Text(), "");
  // Steps on a non-finite value are still consumed, and the text stays empty.
  EXPECT_EQ(field.Key_Down(kDown), 0);
  EXPECT_EQ(box.Text(), "");
  field.LetValue(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(box.Text(), "");
  EXPECT_EQ(field.Key_Down(kUp), 0);
  EXPECT_EQ(box.Text(), "");
}

TEST(NumericTextBoxRobustness, HugeTypedNumberIsHeldAtMaximum) {
  MemoryTextBox box;
  NumericTextBox field;
  field.LetNumBox(box);
  field.LetNumericMin(0);
  field.LetNumericMax(50);
  field.LetText("x1e999");
  field.Click();
  // Typing "1" over "x" gives "11e999". That reads as a number far above the maximum, so it is
  // held at whole 50.
  EXPECT_EQ(field.Key_Down(kOne), kOne);
  EXPECT_EQ(field.value(), VariantNumber(50));
  EXPECT_EQ(box.Text(), "50.0");
}

}  // namespace
}  // namespace vevedo::layout
