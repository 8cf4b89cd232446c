#pragma once

#include <string>

namespace vevedo::layout {

// The few things a numeric field needs from a single-line text box owned by some window. Positions
// count characters from the start of the text (the numeric field only ever shows ASCII).
// Implementations behave like an ordinary edit control: a caret position outside the text is
// brought inside it, and a selection never reaches past the end of the text.
class TextBox {
 public:
  virtual ~TextBox() = default;

  virtual std::string Text() const = 0;
  virtual void SetText(const std::string& text) = 0;

  // The caret position: the number of characters before it. Setting it clears the selection.
  virtual int SelStart() const = 0;
  virtual void SetSelStart(int position) = 0;

  // Selects this many characters from the caret on.
  virtual void SetSelLength(int length) = 0;

  // Replaces the selection (or inserts at the caret when nothing is selected) and leaves the
  // caret after the inserted text.
  virtual void SetSelText(const std::string& text) = 0;

  // The most characters the box accepts; 0 means no limit.
  virtual int MaxLength() const = 0;

  // Redraws the box now.
  virtual void Refresh() = 0;
};

}  // namespace vevedo::layout
