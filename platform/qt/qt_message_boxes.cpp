#include "platform/qt/qt_message_boxes.h"

#include <QMessageBox>

namespace vevedo::platform {

MsgAnswer QtMessageBoxes::Show(const std::string& text, const std::string& caption,
                               MsgButtons buttons) {
  QMessageBox box(parent_);
  box.setIcon(QMessageBox::NoIcon);
  // Blocking only the window that asked keeps the program's other windows usable meanwhile.
  if (parent_ != nullptr) box.setWindowModality(Qt::WindowModal);
  box.setWindowTitle(QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size())));
  box.setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
  switch (buttons) {
    case MsgButtons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case MsgButtons::OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
    case MsgButtons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setEscapeButton(QMessageBox::No);
      break;
  }
  switch (box.exec()) {
    case QMessageBox::Ok:
      return MsgAnswer::Ok;
    case QMessageBox::Yes:
      return MsgAnswer::Yes;
    case QMessageBox::No:
      return MsgAnswer::No;
    default:
      return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel;
  }
}

}  // namespace vevedo::platform
