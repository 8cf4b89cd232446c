#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "layout/text_box.h"

namespace vevedo::layout {

// A number that remembers how it was given: empty (never given), a whole number or a double.
// Whole numbers are 32-bit (a larger one given is kept as a double); arithmetic on two whole
// numbers stays whole until it overflows, and then carries on as a double, so a step of 1 or 10
// keeps a whole value whole while a divided step (0.1, 0.01 ...) turns it into a double. An empty
// number counts as 0 in arithmetic and comparisons.
class VariantNumber {
 public:
  VariantNumber() = default;
  // Implicit on purpose: a bound or value is given as a plain 50 or 49.5.
  template <std::integral T>
  requires(!std::same_as<T, bool>) VariantNumber(T whole) {
    if (std::in_range<std::int32_t>(whole)) {
      number_ = static_cast<std::int32_t>(whole);
    } else {
      number_ = static_cast<double>(whole);
    }
  }
  VariantNumber(double number) : number_(number) {}

  bool IsEmpty() const { return std::holds_alternative<std::monostate>(number_); }
  bool IsWhole() const { return std::holds_alternative<std::int32_t>(number_); }
  bool IsDouble() const { return std::holds_alternative<double>(number_); }

  // The number as a double; empty gives 0. Every whole number converts exactly.
  double ToDouble() const;

  // Numeric order, empty counting as 0. Not a number is neither less nor greater than anything.
  bool Less(const VariantNumber& other) const;

  friend VariantNumber operator+(const VariantNumber& a, const VariantNumber& b);
  friend VariantNumber operator-(const VariantNumber& a, const VariantNumber& b);
  friend VariantNumber operator*(const VariantNumber& a, const VariantNumber& b);
  // Always a double, even when the division comes out whole.
  friend VariantNumber operator/(const VariantNumber& a, const VariantNumber& b);

  // The same kind and the same value: whole 50 differs from double 50.0 and from empty.
  friend bool operator==(const VariantNumber& a, const VariantNumber& b) = default;

 private:
  std::variant<std::monostate, std::int32_t, double> number_;
};

// Turns a single-line text box into a numeric field edited digit by digit: with the caret beside a
// digit, Up and Down raise or lower the value by that digit's place value; the value is kept
// between NumericMin and NumericMax and always shown with the NumericFormat pattern.
//
// The field draws nothing itself. The owner attaches a text box, forwards that box's click,
// key-down and key-press events, and sets NumericMax and NumericMin (and NumericFormat if wanted)
// before it sets the value: a bound never set counts as 0, so until both are set every clamped
// value becomes 0.
//
// Properties follow the get / let / set triple of a variant property: let takes a number and
// applies the field's rules, set stores what it is given unchanged.
//
// Without an attached box nothing is shown, Text is empty and keys pass through untouched.
class NumericTextBox {
 public:
  // Windows virtual-key codes the field acts on.
  static constexpr std::int16_t kKeyLeft = 37;
  static constexpr std::int16_t kKeyUp = 38;
  static constexpr std::int16_t kKeyRight = 39;
  static constexpr std::int16_t kKeyDown = 40;
  static constexpr std::int16_t kKeyOne = 49;  // the "1" key, also its character code

  NumericTextBox() = default;

  // Takes the box's key-press event; it changes nothing and gives back an empty variant.
  VariantNumber Key_Press(const std::int16_t& keyAscii);

  // Takes the box's click event: remembers where the operator put the caret.
  void Click();

  // Takes the box's key-down event. Returns the key code to leave for the box, 0 when the field
  // consumed the key (every key except "1", which the field types itself and passes on).
  std::int16_t Key_Down(const std::int16_t& keyCode);

  TextBox* NumBox() const { return numBox_; }
  void LetNumBox(TextBox& box) { numBox_ = &box; }

  const VariantNumber& value() const { return value_; }
  // Clamps to NumericMin, then to NumericMax, and shows the result.
  void LetValue(const VariantNumber& number);
  // Stores the number as given: no clamping, and the box keeps its text.
  void SetValue(const VariantNumber& number) { value_ = number; }

  const std::string& NumericFormat() const { return numericFormat_; }
  // Stores the pattern and shows the value with it, without clamping.
  void LetNumericFormat(std::string pattern);

  // Storing a bound changes neither the value nor the text; the next key-down or value
  // assignment applies it.
  const VariantNumber& NumericMax() const { return numericMax_; }
  void LetNumericMax(const VariantNumber& bound) { numericMax_ = bound; }
  void SetNumericMax(const VariantNumber& bound) { numericMax_ = bound; }
  const VariantNumber& NumericMin() const { return numericMin_; }
  void LetNumericMin(const VariantNumber& bound) { numericMin_ = bound; }
  void SetNumericMin(const VariantNumber& bound) { numericMin_ = bound; }

  // The box's text. Writing it leaves the value alone.
  std::string Text() const;
  void LetText(const std::string& text);

 private:
  void ShowValue();

  TextBox* numBox_ = nullptr;
  VariantNumber value_{0};
  int caret_ = 0;
  int dotPosition_ = 0;
  std::string numericFormat_ = "0.0";
  int textLength_ = 0;
  VariantNumber numericMax_;
  VariantNumber numericMin_;
};

// The value as the pattern shows it. "0" is a mandatory digit and "." the decimal point: the
// zeros before the first point give the least number of integer digits (at least one is always
// shown), the zeros after it the number of decimals; halves round away from zero. "#" after the
// point is an optional decimal, dropped when it would be a trailing zero (with the point itself
// when no decimal is left); before the point "#" adds nothing. Every other character is ignored:
// the field reads its own text back as a number and measures place values from the ".", so the
// text holds the number and nothing else. A value that is not finite has no digits to show and
// gives an empty text.
std::string FormatNumber(const VariantNumber& number, const std::string& pattern);

}  // namespace vevedo::layout
