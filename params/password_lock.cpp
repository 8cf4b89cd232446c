/*
 * Keeps the parameter controls locked until the operator's entered password unlocks the
 * instrument's. The lock's only inputs are the entered text and the record's instrument password.
 * Start-up sets both, and an Enter in the password box recomputes the lock. The change box checks
 * a new four-digit password, asks for confirmation and queues it for the instrument.
 */
#include <array>
#include <string_view>

#include "form/control_names.h"
#include "params/parameter_changes.h"
#include "params/value_entry.h"
#include "protocol/password_rule.h"

namespace vevedo::params {
namespace {

// Always treated in this order.
constexpr std::array<std::string_view, 8> kLockedControls{
    form::names::SetPBox,           form::names::FullScaleBox,   form::names::ChangePasswordBox,
    form::names::CBoxUnitNames,     form::names::CBoxGasNames,   form::names::CBoxValveNames,
    form::names::CBoxSetpointNames, form::names::CBoxOutputNames};

constexpr char kNewPasswordShown[] = "****";
constexpr char kPasswordError[] = "Password Error";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void ParameterChanges::SetStartPasswords() {
  EnteredPassword = kNoEnteredPassword;
  link_.record.InstrumentPassword = kPlaceholderInstrumentPassword;
  form_.SetText(form::names::PasswordBox, "");
}

void ParameterChanges::ApplyPasswordLock() {
  // Derived afresh every time: the lock has no state of its own beyond the two texts.
  const bool open = protocol::PasswordUnlocks(EnteredPassword, link_.record.InstrumentPassword);
  // Locked controls turn pale yellow and disabled, open ones white and enabled; colour and state
  // change together.
  const form::Colour colour = open ? form::kWhite : form::kPaleYellow;
  for (std::string_view name : kLockedControls) form_.SetBackColour(name, colour);
  for (std::string_view name : kLockedControls) form_.SetEnabled(name, open);
}

void ParameterChanges::PasswordBox_KeyDown(int& keyCode, int /*shift*/) {
  if (keyCode != kEnterKey) return;
  // The text is kept and the box emptied, so the typed password does not stay on screen; it
  // decides the lock until the next Enter.
  EnteredPassword = form_.Text(form::names::PasswordBox);
  form_.SetText(form::names::PasswordBox, "");
  ApplyPasswordLock();
}

void ParameterChanges::ChangePasswordBox_KeyDown(int& keyCode, int /*shift*/) {
  if (keyCode != kEnterKey) return;
  const std::string text = form_.Text(form::names::ChangePasswordBox);
  // The length is tested first because the digit test reads text[0] to text[3] and needs them to
  // exist.
  if (text.size() < 4) {
    messageBoxes_.Show("Enter 4 numbers 0-9.", kPasswordError, platform::MsgButtons::Ok);
  } else if (!(IsDigit(text[0]) && IsDigit(text[1]) && IsDigit(text[2]) && IsDigit(text[3]))) {
    messageBoxes_.Show("Numeric digits only.", kPasswordError, platform::MsgButtons::Ok);
  } else if (messageBoxes_.Show("Confirm Password " + text, "Password Confirmation",
                                platform::MsgButtons::YesNo) == platform::MsgAnswer::Yes) {
    // Only the first four characters are checked; the instrument gets the whole text.
    link_.SendPacket("Xwrd" + text);
  }
  // Reached on every Enter, whether the password was refused, declined or sent, so the box never
  // keeps what was typed.
  form_.SetText(form::names::ChangePasswordBox, kNewPasswordShown);
}

}  // namespace vevedo::params
