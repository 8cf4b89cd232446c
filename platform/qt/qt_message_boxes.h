#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/message_box.h"

namespace vevedo::platform {

// Modal QMessageBox without an icon. With a parent window the box belongs to it: modal to that
// window, centred over it. The parent may go away before the next box; the box then has none.
class QtMessageBoxes : public MessageBoxes {
 public:
  explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  MsgAnswer Show(const std::string& text, const std::string& caption, MsgButtons buttons) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace vevedo::platform
