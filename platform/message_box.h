#pragma once

#include <string>

namespace vevedo::platform {

// A message box without a caption of its own shows the program's title.
inline constexpr char kProgramTitle[] = "Vevedo";

enum class MsgButtons { Ok, OkCancel, YesNo };
enum class MsgAnswer { Ok, Cancel, Yes, No };

// Modal message boxes with one line of text and no icon; returns the button pressed (closing the
// box counts as Cancel or No).
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  virtual MsgAnswer Show(const std::string& text, const std::string& caption,
                         MsgButtons buttons) = 0;
};

}  // namespace vevedo::platform
