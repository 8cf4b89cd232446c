#pragma once

#include <QLineEdit>
#include <QPointer>

#include "layout/text_box.h"

namespace vevedo::ui {

// A QLineEdit as the text box a NumericTextBox drives. QLineEdit's own "no limit" is 32767
// characters; it is reported as 0, as the numeric field expects of an unlimited box.
class LineEditTextBox : public layout::TextBox {
 public:
  explicit LineEditTextBox(QLineEdit* edit) : edit_(edit) {}

  std::string Text() const override;
  void SetText(const std::string& text) override;
  int SelStart() const override;
  void SetSelStart(int position) override;
  void SetSelLength(int length) override;
  void SetSelText(const std::string& text) override;
  int MaxLength() const override;
  void Refresh() override;

 private:
  QPointer<QLineEdit> edit_;
};

}  // namespace vevedo::ui
