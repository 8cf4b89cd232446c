/*
 * Character tests for typed numbers: only ASCII digits, "." and "," pass.
 */
#include "protocol/entry_text.h"

#include <algorithm>
#include <iterator>

namespace vevedo::protocol {
namespace {

bool IsEntryChar(char c) { return (c >= '0' && c <= '9') || c == '.' || c == ','; }

}  // namespace

// An empty text holds no bad character, so it counts as entry text.
bool IsEntryText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), IsEntryChar);
}

std::string FilterEntryText(std::string_view text) {
  std::string kept;
  std::copy_if(text.begin(), text.end(), std::back_inserter(kept), IsEntryChar);
  return kept;
}

// Counts without filtering: "1,2.3" gives one for either mark.
int CountMarks(std::string_view text, char mark) {
  return static_cast<int>(std::count(text.begin(), text.end(), mark));
}

}  // namespace vevedo::protocol
