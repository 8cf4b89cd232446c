/*
 * Adapts a QLineEdit to the text-box interface the numeric field drives, converting text to and
 * from Latin-1. Once the edit is destroyed, the QPointer reads null and every call does nothing or
 * returns empty text or zero.
 */
#include "ui/line_edit_text_box.h"

#include <algorithm>

namespace vevedo::ui {
namespace {

// QLineEdit's default maxLength, so a box left at it counts as unlimited.
constexpr int kQtUnlimited = 32767;

}  // namespace

std::string LineEditTextBox::Text() const {
  return edit_ ? edit_->text().toLatin1().toStdString() : std::string();
}

void LineEditTextBox::SetText(const std::string& text) {
  if (edit_) edit_->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

int LineEditTextBox::SelStart() const {
  if (!edit_) return 0;
  // With a selection, this reports the selection's left end, whichever end the cursor sits at.
  return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
}

void LineEditTextBox::SetSelStart(int position) {
  if (edit_)
    edit_->setCursorPosition(std::clamp(position, 0, static_cast<int>(edit_->text().size())));
}

void LineEditTextBox::SetSelLength(int length) {
  if (!edit_) return;
  const int start = edit_->cursorPosition();
  // The selection runs from the cursor and is cut at the text's end: with 10 characters, the
  // cursor at 7 and a length of 5, it selects 3.
  const int available = static_cast<int>(edit_->text().size()) - start;
  edit_->setSelection(start, std::clamp(length, 0, available));
}

void LineEditTextBox::SetSelText(const std::string& text) {
  if (edit_) edit_->insert(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

int LineEditTextBox::MaxLength() const {
  if (!edit_) return 0;
  return edit_->maxLength() >= kQtUnlimited ? 0 : edit_->maxLength();
}

void LineEditTextBox::Refresh() {
  if (edit_) edit_->repaint();
}

}  // namespace vevedo::ui
