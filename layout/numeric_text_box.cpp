#include "layout/numeric_text_box.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "protocol/format_reading.h"
#include "protocol/leading_number.h"

namespace vevedo::layout {
namespace {

// Empty and whole numbers take part in whole-number arithmetic; empty counts as 0.
bool WholeOrEmpty(const VariantNumber& number) { return !number.IsDouble(); }

std::int32_t WholeOf(const VariantNumber& number) {
  return static_cast<std::int32_t>(number.ToDouble());
}

int SaturatedInt(long long n) {
  return static_cast<int>(
      std::clamp<long long>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Clamping to a bound that was never set gives its numeric meaning, 0, rather than an empty value
// the owner could not compute with.
VariantNumber BoundValue(const VariantNumber& bound) {
  return bound.IsEmpty() ? VariantNumber(0) : bound;
}

}  // namespace

double VariantNumber::ToDouble() const {
  if (const auto* whole = std::get_if<std::int32_t>(&number_)) return *whole;
  if (const auto* number = std::get_if<double>(&number_)) return *number;
  return 0.0;
}

bool VariantNumber::Less(const VariantNumber& other) const {
  if (WholeOrEmpty(*this) && WholeOrEmpty(other)) return WholeOf(*this) < WholeOf(other);
  return ToDouble() < other.ToDouble();
}

VariantNumber operator+(const VariantNumber& a, const VariantNumber& b) {
  std::int32_t sum = 0;
  if (WholeOrEmpty(a) && WholeOrEmpty(b) && !__builtin_add_overflow(WholeOf(a), WholeOf(b), &sum)) {
    return sum;
  }
  return a.ToDouble() + b.ToDouble();
}

VariantNumber operator-(const VariantNumber& a, const VariantNumber& b) {
  std::int32_t difference = 0;
  if (WholeOrEmpty(a) && WholeOrEmpty(b) &&
      !__builtin_sub_overflow(WholeOf(a), WholeOf(b), &difference)) {
    return difference;
  }
  return a.ToDouble() - b.ToDouble();
}

VariantNumber operator*(const VariantNumber& a, const VariantNumber& b) {
  std::int32_t product = 0;
  if (WholeOrEmpty(a) && WholeOrEmpty(b) &&
      !__builtin_mul_overflow(WholeOf(a), WholeOf(b), &product)) {
    return product;
  }
  return a.ToDouble() * b.ToDouble();
}

VariantNumber operator/(const VariantNumber& a, const VariantNumber& b) {
  return a.ToDouble() / b.ToDouble();
}

std::string FormatNumber(const VariantNumber& number, const std::string& pattern) {
  const double x = number.ToDouble();
  if (!std::isfinite(x)) return "";

  int integerDigits = 0;
  int mandatoryDecimals = 0;
  int optionalDecimals = 0;
  bool afterPoint = false;
  for (const char c : pattern) {
    if (c == '.') {
      afterPoint = true;
    } else if (c == '0') {
      ++(afterPoint ? mandatoryDecimals : integerDigits);
    } else if (c == '#' && afterPoint) {
      ++optionalDecimals;
    }
  }

  std::string text =
      protocol::FormatFixed(x, integerDigits, mandatoryDecimals + optionalDecimals, '.');
  for (int trimmable = optionalDecimals; trimmable > 0 && text.back() == '0'; --trimmable) {
    text.pop_back();
  }
  if (text.back() == '.') text.pop_back();
  return text;
}

VariantNumber NumericTextBox::Key_Press(const std::int16_t& /*keyAscii*/) { return {}; }

void NumericTextBox::Click() {
  if (numBox_ != nullptr) caret_ = std::max(numBox_->SelStart(), 0);
}

std::int16_t NumericTextBox::Key_Down(const std::int16_t& keyCode) {
  if (numBox_ == nullptr) return keyCode;
  std::int16_t result = keyCode;

  // The box may have moved its own caret since the last key; the field's position is the one
  // the operator stepped to.
  numBox_->SetSelStart(caret_);
  numBox_->Refresh();

  const std::string text = numBox_->Text();
  textLength_ = SaturatedInt(static_cast<long long>(text.size()));
  const std::size_t dot = text.find('.');
  dotPosition_ = dot == std::string::npos ? -1 : SaturatedInt(static_cast<long long>(dot) + 1);

  // The step is the place value of the digit just left of the caret. Once the step has run off
  // to infinity or down to 0 further rounds cannot change it, so a caret far from the point
  // costs nothing.
  long long offset =
      static_cast<long long>(caret_) - (dotPosition_ == -1 ? textLength_ : dotPosition_);
  VariantNumber step = 1;
  if (offset < -1) {
    for (; offset < -1 && !std::isinf(step.ToDouble()); ++offset) step = step * 10;
  } else if (offset > 0) {
    for (; offset > 0 && step.ToDouble() != 0.0; --offset) step = step / 10;
  }

  switch (keyCode) {
    case kKeyUp:
      value_ = value_ + step;
      result = 0;
      break;
    case kKeyDown:
      value_ = value_ - step;
      result = 0;
      break;
    case kKeyLeft:
      caret_ = std::max(caret_ - 1, 0);
      result = 0;
      break;
    case kKeyRight:
      // A MaxLength of 0 means "no limit" to the box, yet it caps the caret at 0 here.
      caret_ =
          SaturatedInt(std::clamp(static_cast<long long>(caret_) + 1, 0LL,
                                  std::max(0LL, static_cast<long long>(numBox_->MaxLength()))));
      result = 0;
      break;
    case kKeyOne:
      // The field types the digit over the one at the caret itself, then passes the key on.
      numBox_->SetSelStart(caret_);
      numBox_->SetSelLength(1);
      numBox_->SetSelText("1");
      value_ = protocol::LeadingNumber(numBox_->Text());
      caret_ = SaturatedInt(static_cast<long long>(caret_) + 1);
      break;
    default:
      result = 0;
      break;
  }

  // The maximum goes first, so a minimum set above the maximum wins here (a value assignment
  // applies them the other way round).
  if (numericMax_.Less(value_)) value_ = BoundValue(numericMax_);
  if (value_.Less(numericMin_)) value_ = BoundValue(numericMin_);

  ShowValue();
  numBox_->SetSelStart(caret_);
  return result;
}

void NumericTextBox::LetValue(const VariantNumber& number) {
  value_ = number;
  if (value_.Less(numericMin_)) value_ = BoundValue(numericMin_);
  if (numericMax_.Less(value_)) value_ = BoundValue(numericMax_);
  ShowValue();
}

void NumericTextBox::LetNumericFormat(std::string pattern) {
  numericFormat_ = std::move(pattern);
  ShowValue();
}

std::string NumericTextBox::Text() const { return numBox_ != nullptr ? numBox_->Text() : ""; }

void NumericTextBox::LetText(const std::string& text) {
  if (numBox_ != nullptr) numBox_->SetText(text);
}

void NumericTextBox::ShowValue() {
  if (numBox_ != nullptr) numBox_->SetText(FormatNumber(value_, numericFormat_));
}

}  // namespace vevedo::layout
