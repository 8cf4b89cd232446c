#pragma once

#include <array>
#include <string>
#include <string_view>

#include "protocol/entry_text.h"

namespace vevedo::params {

// Windows virtual-key codes that may reach FullScaleBox and SetPBox; every other code is refused.
struct KeyRange {
  int first;
  int last;
};

inline constexpr std::array<KeyRange, 13> kAllowedKeys{{
    {48, 57},    // digits of the main keyboard
    {96, 105},   // digits of the numeric keypad
    {110, 110},  // keypad decimal point
    {109, 109},  // keypad minus
    {188, 190},  // comma, minus, full stop of the main keyboard
    {8, 8},      // Backspace
    {9, 9},      // Tab
    {12, 12},    // Clear
    {13, 13},    // Enter
    {33, 36},    // Page Up, Page Down, End, Home
    {37, 40},    // arrows
    {45, 46},    // Insert, Delete
    {112, 123},  // F1 to F12
}};

inline constexpr int kEnterKey = 13;
inline constexpr int kKeypadMinusKey = 109;
inline constexpr int kMinusKey = 189;

// Sets keyCode to 0 when the key is not in kAllowedKeys. Looks at the code alone: Shift, Ctrl and
// Alt are not considered (shift is taken only to keep the handlers' shape).
void KeyCheck(int& keyCode, int& shift);

// What may stand in FullScaleBox or SetPBox: digits and the two decimal marks only. The box's key
// filter works on key codes, so what a key actually types (Shift with a digit key, a paste) is
// held to this instead.
using protocol::CountMarks;
using protocol::FilterEntryText;
using protocol::IsEntryText;

// Every ".." replaced by "." in one pass over non-overlapping pairs, left to right, so three full
// stops in a row become two.
std::string CollapseDoubleStops(std::string_view text);

}  // namespace vevedo::params
