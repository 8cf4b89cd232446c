#include "platform/qt/qt_message_boxes.h"

#include <QMessageBox>
#include <QStringDecoder>

namespace vevedo::platform {

namespace {

// The program's own texts are plain ASCII; a file name in one (a recording's, say) comes as the
// system writes it, UTF-8; a byte that no UTF-8 text can hold is read as Latin-1, as the window
// reads the instrument's text.
QString BoxText(const std::string& text) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString decoded = utf8.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  if (!utf8.hasError()) return decoded;
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

MsgAnswer QtMessageBoxes::Show(const std::string& text, const std::string& caption,
                               MsgButtons buttons) {
  QMessageBox box(parent_);
  box.setIcon(QMessageBox::NoIcon);
  // Blocking only the window that asked keeps the program's other windows usable meanwhile.
  if (parent_ != nullptr) box.setWindowModality(Qt::WindowModal);
  box.setWindowTitle(BoxText(caption));
  box.setText(BoxText(text));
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
