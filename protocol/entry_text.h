#pragma once

#include <string>
#include <string_view>

namespace vevedo::protocol {

// What a typed number may hold before it becomes a command's value text: digits and the two
// decimal marks, nothing else. The window's entry boxes and vevedo-cli read numbers by this one
// rule.

// Whether every character of the text is a digit, "." or ",".
bool IsEntryText(std::string_view text);
// The text with everything but digits, "." and "," removed.
std::string FilterEntryText(std::string_view text);

// How often the mark occurs in the text.
int CountMarks(std::string_view text, char mark);

}  // namespace vevedo::protocol
