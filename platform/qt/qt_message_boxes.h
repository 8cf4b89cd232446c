#pragma once

#include <QWidget>

#include "platform/message_box.h"

namespace vevedo::platform {

// Modal QMessageBox without an icon, over the given parent window.
class QtMessageBoxes : public MessageBoxes {
 public:
  explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  MsgAnswer Show(const std::string& text, const std::string& caption, MsgButtons buttons) override;

 private:
  QWidget* parent_;
};

}  // namespace vevedo::platform
