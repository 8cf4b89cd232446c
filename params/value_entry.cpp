#include "params/value_entry.h"

#include <algorithm>

#include "form/control_names.h"
#include "params/parameter_changes.h"
#include "platform/message_box.h"
#include "protocol/leading_number.h"

namespace vevedo::params {
namespace {

constexpr char kNumberInputError[] = "Number Input Error";

}  // namespace

void KeyCheck(int& keyCode, int& /*shift*/) {
  const bool allowed = std::any_of(kAllowedKeys.begin(), kAllowedKeys.end(), [&](KeyRange range) {
    return keyCode >= range.first && keyCode <= range.last;
  });
  if (!allowed) keyCode = 0;
}

std::string CollapseDoubleStops(std::string_view text) {
  std::string result;
  for (std::size_t at = 0; at < text.size(); ++at) {
    result.push_back(text[at]);
    if (text[at] == '.' && at + 1 < text.size() && text[at + 1] == '.') ++at;
  }
  return result;
}

bool ParameterChanges::TooManyMarks(std::string_view text, char mark) {
  if (CountMarks(text, mark) <= 1) return false;
  messageBoxes_.Show(kNumberInputError, platform::kProgramTitle, platform::MsgButtons::Ok);
  return true;
}

bool ParameterChanges::EntryKeyDown(int& keyCode, int shift) {
  KeyCheck(keyCode, shift);
  // A refused key must leave the text as it was; a minus key passes the filter but no minus sign
  // may stand in the box either. The binding drops such keys before they type anything.
  return keyCode == 0 || keyCode == kKeypadMinusKey || keyCode == kMinusKey;
}

bool ParameterChanges::FullScaleBox_KeyDown(int& keyCode, int shift) {
  const bool swallow = EntryKeyDown(keyCode, shift);
  if (keyCode == kEnterKey) FullScaleEnter();
  return swallow;
}

bool ParameterChanges::SetPBox_KeyDown(int& keyCode, int shift) {
  const bool swallow = EntryKeyDown(keyCode, shift);
  if (keyCode == kEnterKey) SetPEnter();
  return swallow;
}

void ParameterChanges::FullScaleEnter() {
  const std::string fullScale = form_.Text(form::names::FullScaleBox);
  if (TooManyMarks(fullScale, DecimalSeparator())) return;
  link_.SendPacket("Fscl" + fullScale);
  // A set point above the new full scale cannot be reached; bring it down with it.
  if (protocol::LeadingNumber(form_.Text(form::names::SetPBox)) >
      protocol::LeadingNumber(fullScale)) {
    form_.SetText(form::names::SetPBox, fullScale);
    link_.SendPacket("Sinv" + form_.Text(form::names::SetPBox));
  }
}

void ParameterChanges::SetPEnter() {
  const std::string setpoint = form_.Text(form::names::SetPBox);
  if (TooManyMarks(setpoint, DecimalSeparator())) return;
  link_.SendPacket("Sinv" + setpoint);
}

void ParameterChanges::FullScaleBox_Validate(bool& cancel) {
  const std::string fullScale = form_.Text(form::names::FullScaleBox);
  if (TooManyMarks(fullScale, DecimalSeparator())) {
    cancel = true;
    return;
  }
  link_.SendPacket("Fscl" + fullScale);
}

void ParameterChanges::SetPBox_Validate(bool& cancel) {
  form_.SetText(form::names::SetPBox, CollapseDoubleStops(form_.Text(form::names::SetPBox)));
  const std::string setpoint = form_.Text(form::names::SetPBox);
  // Leaving counts full stops whatever the locale's mark, unlike Enter: with a comma as the mark,
  // "1,2,3" passes here (and goes out as 1.2.3) while Enter refuses it.
  if (TooManyMarks(setpoint, '.')) {
    cancel = true;
    return;
  }
  link_.SendPacket("Sinv" + setpoint);
}

}  // namespace vevedo::params
