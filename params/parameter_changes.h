#pragma once

#include <string>
#include <string_view>

#include "form/form.h"
#include "link/device_link.h"
#include "params/choice_lists.h"
#include "platform/message_box.h"
#include "protocol/password_rule.h"

namespace vevedo::params {

// What the lock compares with until the instrument reports its password.
inline constexpr char kPlaceholderInstrumentPassword[] = "7142";
inline constexpr char kNoEnteredPassword[] = "####";

// The main window's parameter-change handlers. They act on the main window's controls, queue
// commands through the link and read and write its instrument record; nothing here waits for a
// reply: the instrument's answer comes back through the reply dispatcher.
class ParameterChanges {
 public:
  ParameterChanges(form::Form& form, link::DeviceLink& link, platform::MessageBoxes& messageBoxes);

  // Choice lists. The Fill operations append their list to the box, without clearing or sorting.
  void FillGasList();
  void FillUnitList();
  void FillOutputList();
  void FillSetpointSourceList();
  void FillValveList();

  // The operator picked the entry at listIndex (from 0) in a box's list.
  void CBoxGasNames_Click(int listIndex);
  void CBoxUnitNames_Click(int listIndex);
  void CBoxOutputNames_Click(int listIndex);
  void CBoxSetpointNames_Click(int listIndex);
  void CBoxValveNames_Click(int listIndex);

  // Show-current: the box's text becomes the entry at the record's code - 1 (empty when the code
  // is unset or outside the list). Called on every edit of a box's text, so typing never sticks.
  void CBoxGasNames_Change();
  void CBoxUnitNames_Change();
  void CBoxOutputNames_Change();
  void CBoxSetpointNames_Change();
  void CBoxValveNames_Change();

  // Password lock. SetStartPasswords is the main window's start step: entered "####",
  // instrument "7142", PasswordBox emptied; the start runs ApplyPasswordLock after it.
  void SetStartPasswords();
  void ApplyPasswordLock();
  void PasswordBox_KeyDown(int& keyCode, int shift);
  void ChangePasswordBox_KeyDown(int& keyCode, int shift);

  // Full scale and set point entry. The KeyDown handlers return true when the key must be
  // swallowed (refused by KeyCheck, or a minus key): such a key never changes the box's text.
  bool FullScaleBox_KeyDown(int& keyCode, int shift);
  bool SetPBox_KeyDown(int& keyCode, int shift);
  void FullScaleBox_Validate(bool& cancel);
  void SetPBox_Validate(bool& cancel);

  // The locale's decimal mark, one for the whole window: the link formats the instrument's
  // numbers with it and the entry boxes count it.
  void SetDecimalSeparator(char mark) { link_.SetDecimalSeparator(mark); }
  char DecimalSeparator() const { return link_.DecimalSeparator(); }

  // Zeroing, after the operator's OK to the warning.
  void ZeroMeter_Click();

  // The last text the operator confirmed in PasswordBox.
  std::string EnteredPassword = kNoEnteredPassword;

 private:
  void Fill(const ChoiceList& list);
  void Choose(const ChoiceList& list, int& code, int listIndex);
  void ShowCurrent(const ChoiceList& list, int code);
  bool EntryKeyDown(int& keyCode, int shift);
  bool TooManyMarks(std::string_view text, char mark);
  void FullScaleEnter();
  void SetPEnter();

  form::Form& form_;
  link::DeviceLink& link_;
  platform::MessageBoxes& messageBoxes_;
};

}  // namespace vevedo::params
